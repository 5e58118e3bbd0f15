/*
 * Drives three popup windows made on first use and then kept: a translucent veil, a card above it
 * and a small hint near the core's reset button. Their handles live in HostUi, their logical state
 * in ui.app.finish and ui.app.hint. The show functions make the windows, and the position
 * functions move them when the placing helpers return a new place, so the tick may ask repeatedly.
 * The window procedures turn mouse, key and screen reader input into a FinishAction that act
 * carries out, or dismiss through endFinish. showFinish must come before focusFinish, which needs
 * a visible card.
 */
#include "host/ui/finish_win32.h"

#include <mmsystem.h>

#include <optional>
#include <string_view>
#include <utility>

#include "common/work_area_win32.h"
#include "draw/canvas_win32.h"
#include "draw/dpi.h"
#include "host/model/countdown_view.h"
#include "host/ui/draw_helpers_win32.h"
#include "host/ui/finish_overlay.h"
#include "host/ui/window_kit_win32.h"

namespace qv::host {
namespace {

// The widget only while it stands in for the core window.
std::optional<Rect> widgetRect(const HostUi& ui) {
  // A compact mode whose widget window is not made yet counts as no widget, so the overlay falls
  // back to the core window.
  return ui.app.compact.mode && ui.compact ? windowRect(ui.compact) : std::nullopt;
}

// The DPI of what the overlay covers: the widget while it stands in for the core window.
int32_t coveredDpi(const HostUi& ui) { return windowDpi(ui.app.compact.mode && ui.compact ? ui.compact : ui.coreHwnd); }

// None while neither the widget's nor the core window's place can be read.
std::optional<Rect> currentFinishBounds(const HostUi& ui) {
  FinishTargets t;
  t.widget = widgetRect(ui);
  const std::optional<Rect> core = windowRect(ui.coreHwnd);
  if (!t.widget && !core) return std::nullopt;
  // With only the widget readable, its rectangle also fills the core's place, so finishBounds
  // never gets an unset one.
  t.core = core ? *core : *t.widget;
  // The monitor matters only when the core itself is covered; over the widget, full screen is left
  // out of account.
  if (!t.widget && ui.app.core->Fullscreen()) {
    t.coreFullscreen = true;
    t.monitor = rectOf(monitorRectOf(ui.coreHwnd));
  }
  return finishBounds(t);
}

// The style has no WS_VISIBLE and the place is 0, 0: callers position the window before showing
// it.
Result<HWND> createPopup(DWORD exStyle, std::string_view cls, std::string_view title, int w, int h, HWND owner) {
  return createWindow(exStyle, cls, title, WS_POPUP, 0, 0, w, h, owner);
}

void setRoundedToClient(HWND w) {
  const Rect c = clientRect(w);
  setRoundedWindow(w, c.width(), c.height());
}

}  // namespace

// [SECTION] Finish overlay

void showFinish(HostUi& ui) {
  // Out of 255, so the veil covers what lies under it at about 41 percent.
  constexpr BYTE kVeilAlpha = 105;
  // A starting size only; positionFinish stretches the veil over the covered bounds.
  constexpr int kVeilSize = 100;
  constexpr std::string_view kWhat = "倒计时结束提示";
  hideResetHint(ui);
  if (!ui.finishVeil) {
    const Result<HWND> veil = createPopup(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kFinishVeilClass, "",
                                          kVeilSize, kVeilSize, nullptr);
    if (!veil) return reportWindowFailure(kWhat, veil.error());
    ui.finishVeil = *veil;
    // A layered window is not drawn until its attributes are set. The colour key 0 is ignored, as
    // LWA_ALPHA is the only flag.
    SetLayeredWindowAttributes(ui.finishVeil, 0, kVeilAlpha, LWA_ALPHA);
  }
  if (!ui.finishCard) {
    // The card has no place of its own yet, so its first size follows the window it will cover.
    const int32_t dpi = coveredDpi(ui);
    const int w = scaleForDpi(kFinishCardW, dpi), h = scaleForDpi(kFinishCardH, dpi);
    // Owned by the core window, as the planner is, so the keyboard reaches it; top-most over the veil.
    const Result<HWND> card =
        createPopup(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kFinishCardClass, kFinishTitle, w, h, ui.coreHwnd);
    if (!card) return reportWindowFailure(kWhat, card.error());
    ui.finishCard = *card;
    // Both callbacks hold ui by reference and read it when called, so the tree reflects the state
    // of that moment.
    ui.finishReader = std::make_unique<AccessibleWindow>(
        [&ui] {
          return finishAccessTree(ui.app.finish, layoutClientRect(ui.finishCard), goalTitle(ui.app.state),
                                  windowDpi(ui.finishCard), GetFocus() == ui.finishCard);
        },
        [&ui](const AccessNode& n) {
          // A key that belongs to no button is refused here; any other press is posted and comes
          // back to finishCardProc as kPressFinishButton.
          const FinishButton b = finishButtonOfKey(n.key);
          return b != FinishButton::None && postReaderPress(ui.finishCard, kPressFinishButton, WPARAM(b), n.enabled);
        });
  }
  FinishState& f = ui.app.finish;
  f.visible = true;
  // Forgets the last showing's place, so positionFinish places the windows again even if the
  // covered window has not moved.
  f.placed = false;
  f.focused = f.pressed = FinishButton::None;
  f.focusShown = false;
  positionFinish(ui);
  setRoundedToClient(ui.finishCard);
  InvalidateRect(ui.finishCard, nullptr, FALSE);
  ShowWindow(ui.finishVeil, SW_SHOW);
  ShowWindow(ui.finishCard, SW_SHOW);
  // Lifts the card over the veil again without activating it, as both sit in the top-most band.
  SetWindowPos(ui.finishCard, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void focusFinish(HostUi& ui) {
  if (!ui.finishCard || !IsWindowVisible(ui.finishCard)) return;
  SetForegroundWindow(ui.finishCard);
  SetFocus(ui.finishCard);
}

// May run before either window exists, as handBackThenHide skips null handles.
void hideFinish(HostUi& ui) {
  // The keyboard goes back to the window the card covered.
  handBackThenHide({ui.finishCard, ui.finishVeil}, ui.app.compact.mode && ui.compact ? ui.compact : ui.coreHwnd);
}

void positionFinish(HostUi& ui) {
  if (!ui.finishVeil || !ui.finishCard) return;
  const std::optional<Rect> bounds = currentFinishBounds(ui);
  if (!bounds) return;
  const Rect& b = *bounds;
  const std::optional<Rect> card = placeFinish(ui.app.finish, b, coveredDpi(ui));
  // Nothing to move: returning here spares the windows a move and a new region on each tick.
  if (!card) return;
  // Both go to the top of the top-most band, so the one placed last, the card, ends up above the
  // veil.
  SetWindowPos(ui.finishVeil, HWND_TOPMOST, b.Left, b.Top, b.width(), b.height(), SWP_NOACTIVATE);
  SetWindowPos(ui.finishCard, HWND_TOPMOST, card->Left, card->Top, card->width(), card->height(), SWP_NOACTIVATE);
  // The rounded shape is cut for one size and has to be renewed with it.
  setRoundedWindow(ui.finishCard, card->width(), card->height());
}

namespace {

void paintVeil(HWND w) {
  constexpr Color kVeilColor = 0x000000;
  // One flat colour needs no buffer.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  fill(dc, clientRect(w), kVeilColor);
  EndPaint(w, &ps);
}

void paintCard(const HostUi& ui, HWND w) {
  const FinishState& f = ui.app.finish;
  withPainter(w, kFinishCardFonts, [&](Painter& p, Rect client) {
    paintFinishCard(p, client, goalTitle(ui.app.state), f.pressed, finishRing(f));
  });
}

// A snooze starts its deadline as the command line's `--for` does; the finish ends once the core
// counts again.
void act(HostUi& ui, FinishAction a) {
  switch (a.act) {
    case FinishAct::Dismiss: endFinish(ui.app, ui.windows); return;
    // The card stays up until the tick sees app.rem above 0 and calls endFinish, so a command that
    // changes nothing leaves it on screen.
    case FinishAct::Snooze: queueUserCommand(ui, snoozeCommand(snoozeMinutes(a.button))); return;
    case FinishAct::None: return;
  }
}

// Escape and Enter dismiss, Tab moves between the snooze buttons, Enter and Space press one. A key
// held down acts once.
bool onFinishKey(HostUi& ui, WPARAM key, LPARAM flags) {
  FinishKey k;
  switch (key) {
    case VK_TAB: k = GetKeyState(VK_SHIFT) < 0 ? FinishKey::ShiftTab : FinishKey::Tab; break;
    case VK_RETURN: k = FinishKey::Enter; break;
    case VK_SPACE: k = FinishKey::Space; break;
    case VK_ESCAPE: k = FinishKey::Escape; break;
    default: return false;
  }
  // A repeat counts as handled but does nothing. Enter already held down when the card takes the
  // keyboard arrives as a repeat, so it does not dismiss at once; a held Tab goes on moving.
  if (!keyActs(flags, k != FinishKey::Tab && k != FinishKey::ShiftTab)) return true;
  const FinishAction a = finishKey(ui.app.finish, k);
  // The key may have reached the veil, so the card is repainted by its own handle.
  if (ui.finishCard) InvalidateRect(ui.finishCard, nullptr, FALSE);
  act(ui, a);
  return true;
}

// What the veil and the card share: the keys and a close.
std::optional<LRESULT> finishCommon(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE: endFinish(ui.app, ui.windows); return 0;
    // The rectangle suggested in lp is not used: the place comes from what the overlay covers.
    case WM_DPICHANGED:
      // A change of DPI places both again for it.
      ui.app.finish.placed = false;
      positionFinish(ui);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (onFinishKey(ui, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
    // Reports the background as erased, since WM_PAINT covers the whole client area; erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    // Empty means not handled, and the caller goes on to its own messages.
    default: return std::nullopt;
  }
}

}  // namespace

LRESULT finishVeilProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (const std::optional<LRESULT> done = finishCommon(ui, w, msg, wp, lp)) return *done;
  switch (msg) {
    case WM_PAINT: paintVeil(w); return 0;
    // The veil holds no button: a click anywhere on it dismisses.
    case WM_LBUTTONUP: endFinish(ui.app, ui.windows); return 0;
    default: return DefWindowProcW(w, msg, wp, lp);
  }
}

LRESULT finishCardProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (const std::optional<LRESULT> done = finishCommon(ui, w, msg, wp, lp)) return *done;
  FinishState& f = ui.app.finish;
  switch (msg) {
    case WM_PAINT:
      paintCard(ui, w);
      if (ui.finishReader) ui.finishReader->announce();
      return 0;
    case WM_LBUTTONDOWN:
      // Holding the mouse brings the release here even when the pointer has left the card.
      if (pressFinishCard(f, layoutClientRect(w), layoutPoint(w, lp))) holdMouse(w);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // The release is judged before the mouse is let go: ReleaseCapture sends WM_CAPTURECHANGED
      // at once, and that handler drops f.pressed. The action comes last, as a dismissal hides the
      // card.
      const FinishAction a = releaseFinishCard(f, layoutClientRect(w), layoutPoint(w, lp));
      letMouseGo(w);
      InvalidateRect(w, nullptr, FALSE);
      act(ui, a);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (recaptureOrLose(w, lp) && dropButton(f.pressed)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    // The ring shows only while the card has the keyboard.
    case WM_KILLFOCUS:
      if (std::exchange(f.focusShown, false)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case kPressFinishButton:
      // wp carries the button the reader callback posted. A press that arrives after the card was
      // hidden is dropped.
      if (readerPressStands(w)) act(ui, {FinishAct::Snooze, FinishButton(wp)});
      return 0;
    case WM_GETOBJECT: return answerReader(ui.finishReader.get(), w, wp, lp);
    case WM_DESTROY:
      if (ui.finishReader) ui.finishReader->gone();
      return 0;
    default: return DefWindowProcW(w, msg, wp, lp);
  }
}

// [SECTION] Reset hint

void showResetHintIfNeeded(HostUi& ui) {
  ResetHintState& h = ui.app.hint;
  if (!h.active || h.shown) return;
  if (!ui.resetHint) {
    const int32_t dpi = windowDpi(ui.coreHwnd);
    const Result<HWND> hint = createPopup(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kResetHintClass, kResetHintText,
                                          scaleForDpi(kResetHintW, dpi), scaleForDpi(kResetHintH, dpi), ui.coreHwnd);
    if (!hint) {
      // Given up before the warning box opens: the controller ticks meanwhile, and a hint still
      // active would be tried again.
      h.active = false;
      return reportWindowFailure("重置提示", hint.error());
    }
    ui.resetHint = *hint;
    ui.hintReader = std::make_unique<AccessibleWindow>(
        [&ui] { return resetHintAccessTree(clientRect(ui.resetHint)); },
        [](const AccessNode&) { return false; });
  }
  setRoundedToClient(ui.resetHint);
  InvalidateRect(ui.resetHint, nullptr, FALSE);
}

void positionResetHint(HostUi& ui) {
  if (!ui.app.hint.active || !ui.resetHint) return;
  std::optional<HintPlacement> where;
  if (ui.app.compact.mode && ui.compact) {
    if (const std::optional<Rect> widget = windowRect(ui.compact))
      where = hintAboveWidget(*widget, windowDpi(ui.compact));
  } else if (const std::optional<Rect> reset = ui.app.core->HitClientRect("reset")) {
    // The middle of the button's top edge, in client coordinates until ClientToScreen converts it:
    // edges 100 and 180 give x = 140.
    POINT top{(reset->Left + reset->Right) / 2, reset->Top};
    RECT client{};
    // Sized as the drawing under it is, which is smaller than the DPI's when the window is cut.
    if (GetClientRect(ui.coreHwnd, &client) && ClientToScreen(ui.coreHwnd, &top)) {
      const int32_t dpi =
          overDrawingDpi(windowDpi(ui.coreHwnd), client.right, client.bottom, ui.app.core->Fullscreen());
      where = hintAboveReset({top.x, top.y}, ui.app.state.TopMost, dpi);
    }
  }
  // Without a readable widget or reset button the hint keeps its present place.
  if (!where) return;
  const std::optional<HintPlacement> move = placeResetHint(ui.app.hint, *where);
  if (!move) return;
  const Rect& r = move->rect;
  SetWindowPos(ui.resetHint, zOrderFor(ui.resetHint, move->topmost), r.Left, r.Top, r.width(), r.height(),
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  setRoundedWindow(ui.resetHint, r.width(), r.height());
  InvalidateRect(ui.resetHint, nullptr, FALSE);
}

void hideResetHint(HostUi& ui) {
  ResetHintState& h = ui.app.hint;
  // Clearing active stops the tick from asking for the hint again; clearing placed makes the next
  // showing find its place afresh.
  h.active = h.shown = h.placed = false;
  if (ui.resetHint) ShowWindow(ui.resetHint, SW_HIDE);
}

LRESULT resetHintProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      withPainter(
          w, kResetHintFonts, [&ui](Painter& p, Rect client) { paintResetHint(p, client, ui.app.state); },
          ui.app.hint.dpi);
      return 0;
    case WM_DPICHANGED:
      ui.app.hint.placed = false;
      positionResetHint(ui);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      // Clicks go on to the window underneath, usually the reset button itself.
      return HTTRANSPARENT;
    case WM_GETOBJECT:
      return answerReader(ui.hintReader.get(), w, wp, lp);
    case WM_DESTROY:
      if (ui.hintReader) ui.hintReader->gone();
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

void playFinishSound() {
  constexpr DWORD kSndSystem = 0x00200000;  // SND_SYSTEM, which mingw-w64's headers leave out
  PlaySoundW(L"SystemNotification", nullptr, SND_ALIAS | SND_ASYNC | kSndSystem | SND_NODEFAULT);
}

void flashCoreButton(HWND core) {
  if (!core || GetForegroundWindow() == core) return;
  // Count 0 sets no limit, as FLASHW_TIMERNOFG runs until the window comes to the front; timeout 0
  // takes the cursor's blink rate.
  FLASHWINFO flash{sizeof flash, core, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&flash);
}

void stopFlashingCoreButton(HWND core) {
  if (!core) return;
  FLASHWINFO stop{sizeof stop, core, FLASHW_STOP, 0, 0};
  FlashWindowEx(&stop);
}

}  // namespace qv::host
