#include "host/ui/compact_win32.h"

#include <utility>
#include <vector>

#include <windowsx.h>

#include "common/popup_menu_win32.h"
#include "draw/canvas_win32.h"
#include "draw/dpi.h"
#include "draw/layout.h"
#include "host/config/addon_config.h"
#include "host/ui/compact_widget.h"
#include "host/ui/draw_helpers_win32.h"
#include "host/ui/window_kit_win32.h"
#include "host/ui/work_area.h"

namespace qv::host {
namespace {

std::vector<Rect> workAreas() {
  std::vector<Rect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM out) -> BOOL {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoW(m, &mi)) reinterpret_cast<std::vector<Rect>*>(out)->push_back(rectOf(mi.rcWork));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

// The work area of the monitor nearest to `r`; `r` itself when none can be read.
Rect workAreaAt(Rect r) {
  const RECT at = toRECT(r);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  return GetMonitorInfoW(MonitorFromRect(&at, MONITOR_DEFAULTTONEAREST), &mi) ? rectOf(mi.rcWork) : r;
}

// Moving the core window does not wait for the core's thread: a core that stopped answering must
// not stop the widget that stands in for it, nor the host's interface.
void placeCore(HWND core, Rect r) {
  SetWindowPos(core, HWND_TOP, r.Left, r.Top, r.width(), r.height(), SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

// The core window's extended style as the host found it. Writing it waits for the core's thread,
// so only a style that changed is written.
void restoreCoreExStyle(const HostUi& ui) {
  if (GetWindowLongPtrW(ui.coreHwnd, GWL_EXSTYLE) != ui.oldCoreExStyle)
    SetWindowLongPtrW(ui.coreHwnd, GWL_EXSTYLE, ui.oldCoreExStyle);
}

// Translucent while the pointer is away when the user chose so; a layered window only then.
void applyOpacity(const HostUi& ui) {
  const LONG_PTR ex = GetWindowLongPtrW(ui.compact, GWL_EXSTYLE);
  if (!ui.app.cfg.Translucent) {
    if (!(ex & WS_EX_LAYERED)) return;
    SetWindowLongPtrW(ui.compact, GWL_EXSTYLE, ex & ~LONG_PTR(WS_EX_LAYERED));
    // Windows keeps no picture of a window that stops being layered: it must paint again in full.
    RedrawWindow(ui.compact, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    return;
  }
  if (!(ex & WS_EX_LAYERED)) SetWindowLongPtrW(ui.compact, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(ui.compact, 0, widgetAlpha(ui.app.cfg, ui.app.compact.pointerOver), LWA_ALPHA);
}

// The widget's menu, from a right click or a key: each item switches its choice, which is stored at
// once.
void showWidgetMenu(HostUi& ui, Point screen) {
  std::vector<MenuItem> items;
  for (const WidgetMenuItem& item : widgetMenu(ui.app.cfg))
    items.push_back({UINT_PTR(item.choice), item.text, item.checked});
  const UINT_PTR chosen = choosePopupMenu(ui.compact, POINT{screen.X, screen.Y}, items);
  if (chosen == 0) return;
  toggleWidgetChoice(ui.app.cfg, WidgetChoice(chosen));
  storeSettings(ui, ui.app.cfg);
  applyOpacity(ui);
}

// The widget takes its size for the DPI of the monitor it is on.
void sizeForDpi(HWND w) {
  const Rect size = compactWindowSize(windowDpi(w));
  SetWindowPos(w, nullptr, 0, 0, size.width(), size.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  setRoundedWindow(w, size.width(), size.height());
}

// Made hidden where it opens for the core window at `core`, sized for the core window's DPI
// until it knows its own; enterCompact shows it.
bool createCompact(HostUi& ui, Rect core) {
  const int32_t dpi = windowDpi(ui.coreHwnd);
  const Point at = compactOpeningPosition(ui.app.cfg, core, workAreas(), dpi);
  const Rect size = compactWindowSize(dpi);
  // Owned by the core window it stands in for, as the planner is: unowned, a widget shown for a
  // key pressed in the core never got the keyboard the host handed it.
  const Result<HWND> made = createWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCompactClass, "Quorvell", WS_POPUP, at.X,
                                         at.Y, size.width(), size.height(), ui.coreHwnd);
  if (!made) {
    reportWindowFailure("紧凑窗口", made.error());
    return false;
  }
  ui.compact = *made;
  ui.compactReader = std::make_unique<AccessibleWindow>(
      [&ui] { return compactAccessTree(ui); },
      [&ui](const AccessNode& n) {
        const CompactButton b = compactButtonOfKey(n.key);
        return b != CompactButton::None && postReaderPress(ui.compact, kPressWidgetButton, WPARAM(b), n.enabled);
      });
  sizeForDpi(ui.compact);
  applyOpacity(ui);
  return true;
}

// Moved to a monitor of another DPI: the suggested place, the size for the new DPI.
void onDpiChanged(HWND w, const RECT* suggested) {
  const std::optional<Rect> now = windowRect(w);
  if (!now) return;
  const Rect r = fixedDpiChangedRect(suggested ? std::optional<Rect>(rectOf(*suggested)) : std::nullopt, *now,
                                     kCompactClient, windowDpi(w));
  SetWindowPos(w, nullptr, r.Left, r.Top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  setRoundedWindow(w, r.width(), r.height());
  InvalidateRect(w, nullptr, FALSE);
}

// The cursor's screen position when the message being handled was made, so a drag follows the
// pointer's own path even when messages are handled late.
Point messageCursor() {
  const DWORD pos = GetMessagePos();
  return {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
}

void moveWidget(HWND w, Point at, UINT flags) {
  SetWindowPos(w, HWND_TOPMOST, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | flags);
}

// A drop or a keyboard step that put the widget at `widget` ends wholly on a screen, snapped to
// its near edges, and the place is kept for the next opening. A step that leaves the widget where
// it is (toward an edge it touches) stores nothing.
void settleAndSave(HostUi& ui, Rect widget) {
  const std::optional<Rect> now = windowRect(ui.compact);
  if (!now) return;
  const Point at = settledPosition(widget, workAreas(), windowDpi(ui.compact));
  AddonConfig& cfg = ui.app.cfg;
  if (at == Point{now->Left, now->Top} && cfg.HasPos && at == Point{cfg.CompactX, cfg.CompactY}) return;
  moveWidget(ui.compact, at, 0);
  cfg.CompactX = at.X;
  cfg.CompactY = at.Y;
  cfg.HasPos = true;
  storeSettings(ui, cfg);
}

// What a click on a button does, and Enter on the focused one.
void pressButton(HostUi& ui, CompactButton clicked) {
  if (clicked == CompactButton::Close) {
    exitCompact(ui);
    return;
  }
  repaintCompact(ui);
  if (clicked == CompactButton::None) return;
  // Pressed after any command under way, on the core's state of that moment.
  enqueue(ui, {.run = [&ui, clicked] {
    const Status pressed = pressCompactButton(ui.app, clicked);
    repaintCompact(ui);
    if (!pressed) warn(ui, ui.compact, pressed.error().message());
  }});
}

void release(HostUi& ui, Point at) {
  const CompactButton clicked = releaseCompact(ui.app.compact, at);
  letMouseGo(ui.compact);
  pressButton(ui, clicked);
}

// Another window took the mouse (Alt+Tab, a box): nothing stays pressed and a drag ends where
// the widget is.
void dropCapture(HostUi& ui) {
  CompactState& c = ui.app.compact;
  if (dropButton(c.pressedButton)) InvalidateRect(ui.compact, nullptr, FALSE);
  if (c.drag) {
    c.drag = false;
    snapAndSave(ui);
  }
}

}  // namespace

void enterCompact(HostUi& ui) {
  CompactState& c = ui.app.compact;
  // Without the core window's place there is nothing to give back later: no compact mode.
  const std::optional<Rect> core = windowRect(ui.coreHwnd);
  if (!core) return;
  // Already parked by this widget, the core window keeps the place it is given back at; shown
  // again meanwhile (restored from the tray, say), it is parked from where it is now.
  const bool parkedHere = c.parked && *core == parkedCoreRect(c.coreRect);
  if (!ui.compact && !createCompact(ui, *core)) return;
  if (!parkedHere) c.coreRect = *core;
  c.mode = true;
  c.parked = true;
  keepWidgetOnScreen(ui);
  ShowWindow(ui.compact, SW_SHOW);
  SetWindowPos(ui.compact, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  restoreCoreExStyle(ui);
  // Parked, not hidden: the core keeps painting and answering the host's clicks. The core asked
  // for the widget a moment ago, so it answers these calls; the keyboard follows once it is parked
  // (the core let this process take the foreground when its compact button was pressed).
  const Rect parked = parkedCoreRect(c.coreRect);
  if (!parkedHere)
    SetWindowPos(ui.coreHwnd, HWND_TOP, parked.Left, parked.Top, parked.width(), parked.height(), SWP_NOACTIVATE);
  ShowWindow(ui.coreHwnd, SW_SHOW);
  SetForegroundWindow(ui.compact);
  SetFocus(ui.compact);
  c.paintValid = false;
  repaintCompact(ui);
}

void keepWidgetOnScreen(HostUi& ui) {
  if (!ui.app.compact.mode) return;
  const std::optional<Rect> now = windowRect(ui.compact);
  if (!now) return;
  const Point at = compactPlacement({now->Left, now->Top}, ui.app.compact.coreRect, workAreas(), windowDpi(ui.compact));
  if (at != Point{now->Left, now->Top}) moveWidget(ui.compact, at, 0);
}

void exitCompact(HostUi& ui) {
  CompactState& c = ui.app.compact;
  if (!c.mode) return;
  c.mode = false;
  // Back where it was, inside its monitor's work area, in one move: an asynchronous move leaves
  // the window's rectangle unchanged until the core has made it, so it cannot be fitted after.
  const Rect back = c.parked ? c.coreRect : windowRect(ui.coreHwnd).value_or(c.coreRect);
  c.parked = false;
  placeCore(ui.coreHwnd, fitToWorkArea(back, workAreaAt(back), windowDpi(ui.coreHwnd)).value_or(back));
  restoreCoreExStyle(ui);
  // Activated by the hand-over below, after the move, which the core's thread handles first.
  ShowWindowAsync(ui.coreHwnd, SW_SHOWNA);
  // The keyboard goes back to the core window.
  handBackThenHide({ui.compact}, ui.coreHwnd);
  c.paintValid = false;
}

void snapAndSave(HostUi& ui) {
  if (const std::optional<Rect> widget = windowRect(ui.compact)) settleAndSave(ui, *widget);
}

void repaintCompact(const HostUi& ui, CompactRepaint what) {
  if (!ui.compact) return;
  if (what == CompactRepaint::Whole) {
    InvalidateRect(ui.compact, nullptr, FALSE);
    return;
  }
  const RECT area = toRECT(scaleRect(compactTimeArea(kCompactClient), windowDpi(ui.compact)));
  InvalidateRect(ui.compact, &area, FALSE);
}

namespace {

void paintWidget(const HostUi& ui, HWND w) {
  RECT update{};
  GetUpdateRect(w, &update, FALSE);
  const int32_t dpi = windowDpi(w);
  withPainter(w, kCompactFonts, [&ui, &update, dpi](Painter& p, Rect client) {
    const Rect time = scaleRect(compactTimeArea(client), dpi);
    // Only the update region reaches the screen: a second going by repaints its own area.
    if (update.left >= time.Left && update.top >= time.Top && update.right <= time.Right &&
        update.bottom <= time.Bottom && !IsRectEmpty(&update))
      paintCompactTime(p, client, ui.app.state, ui.app.rem);
    else
      paintCompact(p, client, ui.app.state, ui.app.rem, ui.app.compact.pressedButton,
                   compactRing(ui.app.compact, ui.app.state));
  });
}

// A press on a button holds it; elsewhere it starts a drag, unless the widget is locked in place
// (its buttons still work). Either way the focus ring goes.
void onWidgetPress(HostUi& ui, HWND w, LPARAM lp) {
  CompactState& c = ui.app.compact;
  const bool ringShown = compactRing(c, ui.app.state) != CompactButton::None;
  const bool held = pressCompact(c, layoutPoint(w, lp));
  if (ringShown || c.pressedButton == CompactButton::Reset) InvalidateRect(w, nullptr, FALSE);
  if (held) {
    holdMouse(w);
    return;
  }
  if (ui.app.cfg.Locked) return;
  const std::optional<Rect> r = windowRect(w);
  if (!r) return;
  c.drag = true;
  c.dragCursor = messageCursor();
  c.dragRect = *r;
  holdMouse(w);
}

// The pointer arriving makes a translucent widget opaque; a drag follows it.
void onWidgetMove(HostUi& ui, HWND w, WPARAM wp) {
  CompactState& c = ui.app.compact;
  if (!c.pointerOver) {
    c.pointerOver = true;
    TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, w, 0};
    TrackMouseEvent(&leave);
    applyOpacity(ui);
  }
  if (c.pressedButton != CompactButton::None || !c.drag || !(wp & MK_LBUTTON)) return;
  const Point cursor = messageCursor();
  const Point to{c.dragRect.Left + cursor.X - c.dragCursor.X, c.dragRect.Top + cursor.Y - c.dragCursor.Y};
  moveWidget(w, keptOnScreen(movedTo(c.dragRect, to), workAreas()), 0);
}

void onWidgetRelease(HostUi& ui, HWND w, LPARAM lp) {
  CompactState& c = ui.app.compact;
  if (c.pressedButton != CompactButton::None) {
    release(ui, layoutPoint(w, lp));
  } else if (c.drag) {
    c.drag = false;
    letMouseGo(w);
    snapAndSave(ui);
  }
}

// Ctrl+arrows move the widget a step and settle it as a drop does, unless it is locked in place.
bool onWidgetNudge(HostUi& ui, HWND w, WPARAM key) {
  CompactNudge d;
  switch (key) {
    case VK_LEFT: d = CompactNudge::Left; break;
    case VK_RIGHT: d = CompactNudge::Right; break;
    case VK_UP: d = CompactNudge::Up; break;
    case VK_DOWN: d = CompactNudge::Down; break;
    default: return false;
  }
  if (GetKeyState(VK_CONTROL) >= 0) return false;
  if (ui.app.cfg.Locked) return true;
  if (const std::optional<Rect> r = windowRect(w)) settleAndSave(ui, movedTo(*r, nudgedPosition(*r, d, windowDpi(w))));
  return true;
}

// The menu's place: the pointer's for a click, under the focused button for a key (the message's
// point is then -1, -1).
Point widgetMenuPlace(const HostUi& ui, HWND w, LPARAM lp) {
  if (lp != LPARAM(-1)) return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  const Point at = compactMenuAnchor(ui.app.compact, ui.app.state);
  const int32_t dpi = windowDpi(w);
  POINT screen{scaleForDpi(at.X, dpi), scaleForDpi(at.Y, dpi)};
  ClientToScreen(w, &screen);
  return {screen.x, screen.y};
}

// Tab and Shift+Tab move the focus ring, Enter and Space press the focused button, Escape leaves
// compact mode, Ctrl+arrows move the widget; other keys are not the widget's. A key held down
// presses once, as a click does.
bool onWidgetKey(HostUi& ui, HWND w, WPARAM key, LPARAM flags) {
  if (onWidgetNudge(ui, w, key)) return true;
  CompactKey k;
  switch (key) {
    case VK_TAB: k = GetKeyState(VK_SHIFT) < 0 ? CompactKey::ShiftTab : CompactKey::Tab; break;
    case VK_RETURN:
    case VK_SPACE: k = CompactKey::Press; break;
    case VK_ESCAPE: k = CompactKey::Escape; break;
    default: return false;
  }
  if (!keyActs(flags, k != CompactKey::Tab && k != CompactKey::ShiftTab)) return true;
  const CompactButton press = compactKey(ui.app.compact, ui.app.state, k);
  InvalidateRect(w, nullptr, FALSE);
  if (press != CompactButton::None) pressButton(ui, press);
  return true;
}

// The ring shows only while the widget has the keyboard.
void onWidgetFocusLost(HostUi& ui, HWND w) {
  if (std::exchange(ui.app.compact.focusShown, false)) InvalidateRect(w, nullptr, FALSE);
}

}  // namespace

AccessTree compactAccessTree(const HostUi& ui) {
  if (!ui.compact) return {};
  return compactAccessTree(ui.app.compact, ui.app.state, ui.app.rem, windowDpi(ui.compact), GetFocus() == ui.compact);
}

LRESULT compactProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      paintWidget(ui, w);
      ui.compactReader->announce();
      return 0;
    // Hidden, not destroyed: the widget comes back where it was.
    case WM_CLOSE: exitCompact(ui); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: onWidgetPress(ui, w, lp); return 0;
    case WM_MOUSEMOVE: onWidgetMove(ui, w, wp); return 0;
    case WM_MOUSELEAVE:
      ui.app.compact.pointerOver = false;
      applyOpacity(ui);
      return 0;
    case WM_LBUTTONUP: onWidgetRelease(ui, w, lp); return 0;
    // From a right click, Shift+F10 or the menu key, as the system turns each into this message.
    case WM_CONTEXTMENU: showWidgetMenu(ui, widgetMenuPlace(ui, w, lp)); return 0;
    case WM_KEYDOWN: return onWidgetKey(ui, w, wp, lp) ? 0 : DefWindowProcW(w, msg, wp, lp);
    case WM_KILLFOCUS: onWidgetFocusLost(ui, w); return 0;
    case WM_CAPTURECHANGED:
      if (recaptureOrLose(w, lp)) dropCapture(ui);
      return 0;
    case WM_DPICHANGED: onDpiChanged(w, reinterpret_cast<const RECT*>(lp)); return 0;
    case kBringWidgetForward: enterCompact(ui); return 0;
    case kPressWidgetButton:
      if (readerPressStands(w)) pressButton(ui, CompactButton(wp));
      return 0;
    case WM_GETOBJECT: return answerReader(ui.compactReader.get(), w, wp, lp);
    case WM_DESTROY: ui.compactReader->gone(); return 0;
    default: return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace qv::host
