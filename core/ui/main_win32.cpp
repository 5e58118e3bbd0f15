// Program entry and the main window of the core: the window's life and messages, the
// window-level switches, and the wiring of the portable code to Windows.
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/library_search_win32.h"
#include "common/process_win32.h"
#include "common/wide_win32.h"
#include "common/work_area_win32.h"
#include "contract/names.h"
#include "core/canvas/canvas_size.h"
#include "core/canvas/canvas_win32.h"
#include "core/extension/extension.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"
#include "core/persist/config.h"
#include "core/screens/screens.h"
#include "core/ui/access_tree.h"
#include "core/ui/editor.h"
#include "core/ui/glance.h"
#include "core/ui/keyboard.h"
#include "core/ui/pointer.h"
#include "core/ui/system.h"
#include "core/ui/system_win32.h"
#include "core/ui/taskbar_win32.h"
#include "core/ui/ticker.h"
#include "core/ui/tray_win32.h"
#include "draw/accessible_win32.h"
#include "draw/dpi.h"
#include "draw/gdi_painter_win32.h"
#include "draw/hits.h"
#include "draw/system_colors_win32.h"

namespace qv {
namespace {

constexpr wchar_t kTitle[] = L"Quorvell";
constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kEditorStyle = WS_CHILD | WS_TABSTOP | ES_CENTER;
constexpr LONG_PTR kFullscreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr UINT kFullscreenPlacement = SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING | SWP_DEFERERASE;
constexpr UINT_PTR kTimerId = 1;
// Carries nothing: the presses wait in readerPresses.
constexpr UINT kReaderPressMessage = WM_APP + 2;
constexpr UINT kTickMs = 200;
constexpr int kEditorTextUnits = 256;
static_assert(kMainStyle == 0x02CF0000 && kEditorStyle == 0x40010001 && kFullscreenStyle == 0x92000000);
static_assert(kFullscreenPlacement == 0x2430);
// How long a second core waits for the running core's window before it looks for a stuck core to
// end, how often it looks for the window, and how long that window may take to answer.
constexpr DWORD kOtherCoreWaitMs = 5000, kOtherCorePollMs = 20, kOtherCoreAnswerMs = 1000;
// How often a waiting core looks for a stuck one, and the age at which it gives up: well below the
// age at which a core counts as stuck, so a waiting copy is never ended by another.
constexpr ULONGLONG kStuckCoreLookMs = 500;
constexpr int64_t kWaitingCoreGivesUpAtMs = 10'000;
static_assert(kWaitingCoreGivesUpAtMs + kStuckCoreLookMs + kOtherCoreAnswerMs < kStuckCoreAfterMs);

HWND hwnd = nullptr;
HINSTANCE hInst = nullptr;
HICON appIcon = nullptr;
HCURSOR cursorArrow = nullptr, cursorHand = nullptr;
HWND editor = nullptr;
// The edit control's own window procedure, which editorProc passes on to.
WNDPROC editorBaseProc = nullptr;
// The editor is a control outside the canvas mapping: its font is made for the drawing's scale,
// this many pixels high.
HFONT editorFont = nullptr;
int32_t editorFontPx = 0;
// The DPI the window is laid out for.
int32_t dpi = kBaseDpi;
// The frame is drawn here and copied to the window in one transfer.
BackBuffer back;
// Pixels of texts and glyphs the frames before drew, put back where they meet the same pixels.
FrameMemo frameMemo;
RECT savedRect{};
LONG_PTR savedStyle = 0;
// Explorer broadcasts this after a restart; the notification icon must then be added again.
UINT taskbarCreated = 0;
TaskbarButton taskbarButton;
// The progress ring shown in the notification area, or none while it shows the program icon.
HICON ringIcon = nullptr;
// What this core tells a core started after it: that its window answers, or that it is closing.
CoreLifeRecord life;

void redraw() {
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void applyTopMost() {
  SetWindowPos(hwnd, st.TopMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void toggleFullscreen() {
  finishEditor(true);
  cancelDrag();
  if (fullscreen) {
    fullscreen = false;
    SetWindowLongPtrW(hwnd, GWL_STYLE, savedStyle);
    SetWindowPos(hwnd, HWND_TOP, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
                 savedRect.bottom - savedRect.top, kFullscreenPlacement);
  } else {
    GetWindowRect(hwnd, &savedRect);
    savedStyle = GetWindowLongPtrW(hwnd, GWL_STYLE);
    fullscreen = true;
    SetWindowLongPtrW(hwnd, GWL_STYLE, kFullscreenStyle);
    const RECT m = monitorRectOf(hwnd);
    SetWindowPos(hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top, kFullscreenPlacement);
  }
  back.release();
  applyTopMost();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---- The inline edit control ----

void setEditorFont(int32_t px) {
  if (editorFont && px == editorFontPx) return;
  HFONT made = createFont(px, fontStyle(FontId::Input).weight, textFaceName());
  if (!made) return;
  SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  if (editorFont) DeleteObject(editorFont);
  editorFont = made;
  editorFontPx = px;
}

// Over the drawn box at the drawing's scale, which is the DPI's only when the window is not cut
// to a smaller work area.
void setEditorPosition(Rect box) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  const EditorPlacement at = editorPlacement(box, rc.right, rc.bottom, logicalSize(fullscreen));
  setEditorFont(at.fontPx);
  SetWindowPos(editor, nullptr, at.box.Left, at.box.Top, at.box.width(), at.box.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void showEditor(std::string_view text) {
  SetWindowTextW(editor, u16(text).c_str());
  ShowWindow(editor, SW_SHOW);
  SetFocus(editor);
  SendMessageW(editor, EM_SETSEL, 0, -1);
}

std::optional<std::string> getEditorText() {
  if (!editor) return std::nullopt;
  wchar_t buf[kEditorTextUnits] = {};
  const int n = GetWindowTextW(editor, buf, kEditorTextUnits);
  return fromU16(std::wstring_view(buf, size_t(std::max(n, 0))));
}

void hideEditor() {
  ShowWindow(editor, SW_HIDE);
  // Keys typed next belong to the window again, not to a hidden control.
  if (GetFocus() == editor) SetFocus(hwnd);
}

// ---- Ending ----

// The close that quits: the loop ends and the window goes with the process.
void quit() {
  KillTimer(hwnd, kTimerId);
  applyKeepAwake();
  back.release();
  PostQuitMessage(0);
}

// The record is written once more before the window goes for good. One that cannot be written
// (a full disk) is not dropped without a word: the user may free space and try again, or give
// the changes up. A held countdown.json is not written at all, as the user was told. A slow save
// holds the window's answers meanwhile: a core started then waits for this one to end.
void saveBeforeQuitting() {
  life.closing();
  while (!configHeld && !saveStateSync()) {
    const std::wstring text = u16("无法把倒计时保存到 " + configPath +
                                  "（磁盘可能已满，或没有写入权限）。\n\n“重试”再次保存；“取消”放弃未保存的更改并退出。");
    if (MessageBoxW(hwnd, text.c_str(), kTitle, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) return;
  }
}

void closeWindow() {
  finishEditor(true);
  if (st.CloseToTray) {
    // The save worker keeps trying what fails here while the window is hidden.
    (void)saveStateSync();
    ShowWindow(hwnd, SW_HIDE);
  } else {
    saveBeforeQuitting();
    quit();
  }
}

// A host that ended abnormally can leave the window parked where no monitor shows it.
void restoreFromTray() { bringForward(hwnd); }

// ---- Window procedure ----

// Each frame's regions and their labels, published to the shared list when the frame is complete.
HitList frameHits;
std::vector<RegionLabel> frameLabels;

void drawScreen(Painter& dc, const Palette& p) {
  const std::string_view ring = focusShown ? std::string_view(focusID) : std::string_view();
  frameLabels.clear();
  Canvas c{dc, p, frameHits, internText, PointerState{hoverID, pressedID, ring}, activeField, fullscreen, &frameLabels};
  drawFrame(c);
}

// A reader's presses wait here for the window's own turn: the reader's call returns first, so a
// press that opens a folder or an input box never holds the screen reader inside its call.
std::deque<std::string> readerPresses;

// Screen readers read the last published frame; a press is the keyboard's, posted as a click is.
AccessibleWindow access(
    [] {
      RECT rc{};
      GetClientRect(hwnd, &rc);
      AccessTree tree = coreAccessTree(hits, hitLabels, rc.right, rc.bottom, reinterpret_cast<uintptr_t>(editor));
      // The box being edited holds what is typed so far.
      for (AccessNode& node : tree.nodes)
        if (node.window) node.value = getEditorText().value_or("");
      return tree;
    },
    [](const AccessNode& node) {
      if (!PostMessageW(hwnd, kReaderPressMessage, 0, 0)) return false;
      readerPresses.push_back(node.key);
      return true;
    });

// The presses readers asked for, in their order; a region gone meanwhile is not pressed.
void pressForReaders() {
  while (!readerPresses.empty()) {
    const std::string key = std::move(readerPresses.front());
    readerPresses.pop_front();
    pressRegion(key);
  }
}

LRESULT CALLBACK editorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

void onCreate(HWND w) {
  hwnd = w;
  refreshHighContrast();
  initFonts(qvCoreShared.ext);
  updateEditorTheme(st, nullptr);
  editor = CreateWindowExW(0, L"EDIT", L"", kEditorStyle, 0, 0, 10, 10, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), hInst, nullptr);
  editorBaseProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorProc)));
  dpi = windowDpi(w);
  ShowWindow(editor, SW_HIDE);
  applyWindowChrome(w, st);
  applyTopMost();
  SetTimer(w, kTimerId, kTickMs, nullptr);
  TaskbarButton::allowCreatedMessage(w);
  addTrayIcon(w, appIcon);
}

// ---- DPI ----

// The window moved to a monitor of another DPI (or the user changed it): it takes the rectangle
// the system suggests for the new DPI, inside the work area of its monitor. The canvas, and the
// editor placed over it, follow the client size by themselves. Fullscreen keeps covering its
// screen.
void onDpiChanged(HWND w, int32_t newDpi, const RECT* suggested) {
  finishEditor(true);
  RECT now{};
  GetWindowRect(w, &now);
  const int32_t oldDpi = dpi;
  dpi = newDpi;
  if (fullscreen) {
    savedRect = toRECT(dpiChangedRect(std::nullopt, rectOf(savedRect), oldDpi, newDpi));
    return;
  }
  const Rect scaled = dpiChangedRect(suggested ? std::optional<Rect>(rectOf(*suggested)) : std::nullopt, rectOf(now),
                                     oldDpi, newDpi);
  // A window grown about its centre may reach past the monitor: its title bar stays reachable.
  const Rect r = keptInside(scaled, rectOf(workAreaNear(toRECT(scaled))));
  SetWindowPos(w, nullptr, r.Left, r.Top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  back.release();
  redraw();
}

// Escape is a key used: the focus goes back to the opener of what it closed, with the ring.
bool onEscape() {
  if (pickerOpen) {
    pickerOpen = false;
    focusShown = true;
    redraw();
  } else if (settingsOpen) {
    settingsOpen = false;
    focusShown = true;
    redraw();
  } else if (fullscreen) {
    toggleFullscreen();
  } else {
    return false;
  }
  return true;
}

// ---- Keyboard ----

// The window's keys: F11 and Escape switch the view, the focus keys move and press the focus.
bool onKeyDown(WPARAM key) {
  switch (key) {
    case VK_F11:
      toggleFullscreen();
      return true;
    case VK_ESCAPE: return onEscape();
    case VK_TAB: return onFocusKey(GetKeyState(VK_SHIFT) < 0 ? FocusKey::ShiftTab : FocusKey::Tab);
    case VK_RETURN:
    case VK_SPACE: return onFocusKey(FocusKey::Press);
    case VK_LEFT: return onFocusKey(FocusKey::Left);
    case VK_RIGHT: return onFocusKey(FocusKey::Right);
    case VK_UP: return onFocusKey(FocusKey::Up);
    case VK_DOWN: return onFocusKey(FocusKey::Down);
    case VK_HOME: return onFocusKey(FocusKey::Home);
    case VK_END: return onFocusKey(FocusKey::End);
    case VK_PRIOR: return onFocusKey(FocusKey::PageUp);
    case VK_NEXT: return onFocusKey(FocusKey::PageDown);
    default: return false;
  }
}

// Tab leaves the inline editor, committing it, and moves on as it does from the window; Enter
// commits it, Escape drops what was typed. A screen reader gets the control's object from the
// window's tree, and hears of the focus it takes.
LRESULT CALLBACK editorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
      if (wp == VK_TAB) {
        SetFocus(hwnd);
        onKeyDown(wp);
        return 0;
      }
      if (wp == VK_RETURN || wp == VK_ESCAPE) {
        onEditorKey(wp == VK_RETURN ? EditorKey::Enter : EditorKey::Escape);
        return 0;
      }
      break;
    // The edit control would beep at the keys it cannot take.
    case WM_CHAR:
      if (wp == L'\t' || wp == L'\r' || wp == 0x1B) return 0;
      break;
    case WM_GETOBJECT:
      if (const std::optional<LRESULT> object = access.answerChild(w, wp, lp)) return *object;
      break;
    case WM_SETFOCUS: {
      const LRESULT done = CallWindowProcW(editorBaseProc, w, msg, wp, lp);
      access.announceFocus();
      return done;
    }
    default: break;
  }
  return CallWindowProcW(editorBaseProc, w, msg, wp, lp);
}

// The shell's announcements: the notification area was made again, the taskbar button exists.
std::optional<LRESULT> shellMessage(HWND w, UINT msg, WPARAM, LPARAM) {
  if (msg == taskbarCreated && taskbarCreated != 0) {
    addTrayIcon(w, appIcon);
  } else if (TaskbarButton::isCreatedMessage(msg)) {
    taskbarButton.created();
  } else {
    return std::nullopt;
  }
  glanceShown.valid = false;  // the new icon or button shows nothing of the countdown yet
  updateGlance();
  return 0;
}

void onDestroy(HWND w) {
  access.gone();
  life.closing();
  (void)saveStateSync();
  KillTimer(w, kTimerId);
  back.release();
  if (editBrush) DeleteObject(editBrush);
  editBrush = nullptr;
  if (editorFont) DeleteObject(editorFont);
  editorFont = nullptr;
  PostQuitMessage(0);
}

void onSize(HWND w, WPARAM kind) {
  if (kind == SIZE_MINIMIZED) {
    if (st.MinimizeToTray) ShowWindow(w, SW_HIDE);
    return;
  }
  finishEditor(true);
  back.release();
  redraw();
}

// The window's life, its painting and its timer.
std::optional<LRESULT> windowMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: onCreate(w); return 0;
    case WM_DESTROY: onDestroy(w); return 0;
    case WM_SIZE: onSize(w, wp); return 0;
    case WM_PAINT:
      paint(w, back, frameMemo, st, fullscreen, frameHits, drawScreen);
      publishHits(hits, frameHits);
      hitLabels = frameLabels;
      afterFrame();
      access.announce();
      return 0;
    case WM_CLOSE: closeWindow(); return 0;
    // The session ends once every program has answered, and this one may be ended right after
    // its answer: the record is written before it. A session that goes on after all has lost
    // nothing by it.
    case WM_QUERYENDSESSION: (void)saveAtSessionEnd(); return TRUE;
    case WM_ENDSESSION:
      if (wp) (void)saveAtSessionEnd();
      return 0;
    case WM_DPICHANGED: onDpiChanged(w, HIWORD(wp), reinterpret_cast<const RECT*>(lp)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      life.answered();
      timerTick();
      // The time left moves on also while no frame is drawn (hidden, or under the settings page).
      access.announce();
      return 0;
    case WM_GETOBJECT: return access.answer(w, wp, lp);
    case kReaderPressMessage: pressForReaders(); return 0;
    // Back from the editor or from another window: the reader hears where the keyboard is.
    case WM_SETFOCUS: access.announceFocus(); return std::nullopt;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      // High contrast turned on or off, or its colours changed: the theme's path redraws.
      if (refreshHighContrast()) {
        seam().recolorWindow();
        back.release();
        redraw();
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The inline editor: its focus leaving commits it; its colours follow the theme.
std::optional<LRESULT> editorMessage(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == kEditorId && HIWORD(wp) == EN_KILLFOCUS) {
    finishEditor(true);
    return 0;
  }
  if (msg != WM_CTLCOLOREDIT) return std::nullopt;
  const Palette p = palette(st);
  SetTextColor(reinterpret_cast<HDC>(wp), p.text);
  SetBkColor(reinterpret_cast<HDC>(wp), p.edit);
  return reinterpret_cast<LRESULT>(editBrush);
}

// Keys, the mouse and the wheel on the canvas.
std::optional<LRESULT> inputMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
      if (onKeyDown(wp)) return 0;
      return std::nullopt;
    case WM_MOUSEMOVE:
      switch (onMouseMove(logicalPoint(w, lp, logicalSize(fullscreen)))) {
        case CursorChoice::Hand: SetCursor(cursorHand); break;
        case CursorChoice::Arrow: SetCursor(cursorArrow); break;
        case CursorChoice::Keep: break;
      }
      return 0;
    case WM_LBUTTONDOWN:
      // Taking the focus from the editor closes it and commits its text first.
      if (editor && GetFocus() == editor) SetFocus(w);
      // A user's click has activated the window first; a click sent by another program (the
      // host's compact timer) finds the keyboard elsewhere.
      onButtonDown(logicalPoint(w, lp, logicalSize(fullscreen)),
                   GetFocus() == w ? ClickSource::User : ClickSource::Remote);
      return 0;
    case WM_LBUTTONUP: onButtonUp(logicalPoint(w, lp, logicalSize(fullscreen))); return 0;
    case WM_MOUSEWHEEL: wheelAdjust(GET_WHEEL_DELTA_WPARAM(wp)); return 0;
    default: return std::nullopt;
  }
}

// The notification-area icon's clicks, keys and menu. A snooze is the host's to start, as it starts
// a countdown command; the menu offers it only while the host shows a finish.
std::optional<LRESULT> trayMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kTrayMessage) return std::nullopt;
  const bool finishShown = runState() == RunState::Finished && hostRuns();
  const TrayMenuItem chosen = trayEvent(w, wp, lp, finishShown);
  switch (chosen.choice) {
    case TrayChoice::Show: restoreFromTray(); break;
    case TrayChoice::Quit:
      finishEditor(true);
      saveBeforeQuitting();
      quit();
      break;
    case TrayChoice::Snooze: raiseSnoozeRequest(chosen.snoozeMinutes); break;
    case TrayChoice::None: break;
  }
  return 0;
}

LRESULT CALLBACK wndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  for (const auto handle : {shellMessage, windowMessage, editorMessage, inputMessage, trayMessage})
    if (const std::optional<LRESULT> handled = handle(w, msg, wp, lp)) return *handled;
  return DefWindowProcW(w, msg, wp, lp);
}

// ---- Wiring ----

void wireSeam() {
  Seam& s = seam();
  s.repaint = redraw;
  s.repaintArea = [](Rect r) {
    if (hwnd) invalidateLogical(hwnd, r, logicalSize(fullscreen));
  };
  s.recolorWindow = [] {
    updateEditorTheme(st, editor);
    applyWindowChrome(hwnd, st);
  };
  s.endInteraction = [] {
    finishEditor(true);
    cancelDrag();
  };
  s.captureMouse = [] { SetCapture(hwnd); };
  s.releaseMouse = [] { ReleaseCapture(); };
  s.cursorLogical = [] {
    POINT pt{};
    GetCursorPos(&pt);
    return screenPointToLogical(hwnd, pt, logicalSize(fullscreen));
  };
  s.setEditorPosition = setEditorPosition;
  s.showEditor = showEditor;
  s.getEditorText = getEditorText;
  s.hideEditor = hideEditor;
  s.applyTopMost = applyTopMost;
  s.allowHostForeground = allowHostForeground;
  s.toggleFullscreen = toggleFullscreen;
  s.trayBalloon = [](std::string_view title, std::string_view text) { trayBalloon(hwnd, title, text); };
  s.setTaskbarProgress = [](const TaskbarGlance& g) { taskbarButton.show(hwnd, g); };
  s.setTrayIcon = [](const TrayGlance& g) {
    HICON next = g.ring ? makeRingIcon(seam().trayIconSize(), g.fraction, g.accent, g.face) : nullptr;
    setTrayIcon(hwnd, next ? next : appIcon);
    if (ringIcon) DestroyIcon(ringIcon);
    ringIcon = next;
  };
  s.setTrayTip = [](std::string_view text) { setTrayTip(hwnd, text); };
  s.trayIconSize = [] { return int32_t(GetSystemMetrics(SM_CXSMICON)); };

  s.systemUsesLight = readWindowsLight;
  s.openFolder = openFolderInShell;
  s.runRegistryTool = runRegistryTool;
  s.programPath = [] { return fromU16(programPath()); };
  s.setExecutionState = [](uint32_t flags) { SetThreadExecutionState(flags); };

  s.store = saveState;
  s.requestAutoStart = requestAutoStart;
}

// Ends the cores of this program file in this session whose window has not answered for the
// whole stuck bound (by what each says of itself; its age when it never said): with the marker
// taken and no answering window, one of them holds it stuck. A core that is closing is left to
// end. Each is checked and ended on one handle.
void endStuckCores(const std::filesystem::path& self, const StuckCoreRule& rule) {
  const auto named = [&](const std::filesystem::path& name) { return sameName(name, self.filename()); };
  for (const OpenedProcess& other : openProcessesNamed(named))
    if (stuckCoreVerdict(other.facts, rule) == EndVerdict::End) endProcess(other.handle.h);
}

// One core per logon session, so that two never save over each other's countdown. True when
// this process is the core. A core that finds another brings that one's window forward (waiting
// for it while that core is still starting) and is not needed; when the other ends meanwhile,
// this one takes its place. A core of an earlier release holds no marker: its window alone says
// that it runs. A core of this very program file that holds the marker and has shown no answering
// window for the stuck bound is ended and this one takes its place (saves are atomic, so its file
// is whole); one whose window is only busy a while, or gone quiet because it is closing (a slow
// save on the way out), is not. A waiting core gives up before it is that old itself, so copies
// started together leave the one that took the marker and never end each other.
bool takeInstanceMarker() {
  // Held, and owned, for the process's life: a waiting second core learns of its end.
  HANDLE marker = CreateMutexW(nullptr, TRUE, kCoreInstanceMarkerW);
  // Without a marker the core still runs: a second core does less harm than none.
  if (!marker) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    HWND earlier = FindWindowW(kCoreWindowClassW, nullptr);
    if (!earlier) return true;
    if (windowAnswers(earlier, kOtherCoreAnswerMs)) bringForward(earlier);
    return false;
  }
  const std::filesystem::path self = programPath();
  const std::optional<FileId> own = fileFacts(self).id;
  const std::span<const FileId> programs = own ? std::span<const FileId>(&*own, 1) : std::span<const FileId>();
  const StuckCoreRule rule{currentSession(), programs, kStuckCoreAfterMs, /*sinceLastAnswer=*/true};
  ULONGLONG nextLook = GetTickCount64() + kOtherCoreWaitMs;
  for (;;) {
    const DWORD waited = WaitForSingleObject(marker, kOtherCorePollMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    if (HWND running = FindWindowW(kCoreWindowClassW, nullptr); running && windowAnswers(running, kOtherCoreAnswerMs)) {
      bringForward(running);
      return false;
    }
    // Also one that gives up before its first look (it was slow to start) looks once.
    const bool givingUp = ownAgeMs() >= kWaitingCoreGivesUpAtMs;
    if (givingUp || GetTickCount64() >= nextLook) {
      endStuckCores(self, rule);
      nextLook = GetTickCount64() + kStuckCoreLookMs;
    }
    if (givingUp) {
      const DWORD last = WaitForSingleObject(marker, kOtherCorePollMs);
      return last == WAIT_OBJECT_0 || last == WAIT_ABANDONED;
    }
  }
}

// Tells a host that launched this core that its window is shown, so the host waits on that
// instead of looking for the window (which would load the window library meanwhile).
void announceShown() {
  if (HANDLE shown = OpenEventW(EVENT_MODIFY_STATE, FALSE, kCoreShownEventW)) {
    SetEvent(shown);
    CloseHandle(shown);
  }
}

int run() {
  if (!takeInstanceMarker()) return int(kCoreAlreadyRunningExit);
  life = CoreLifeRecord::publish();
  // For the taskbar button's progress; the apartment lasts until the process ends.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  initConfig();
  loadState();
  startSaveWorker();
  wireSeam();
  startAutoStartWorker();

  hInst = GetModuleHandleW(nullptr);
  cursorArrow = LoadCursorW(nullptr, IDC_ARROW);
  cursorHand = LoadCursorW(nullptr, IDC_HAND);
  appIcon = LoadIconW(hInst, MAKEINTRESOURCEW(1));
  if (!appIcon) appIcon = LoadIconW(nullptr, IDI_APPLICATION);
  taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = wndProc;
  wc.hInstance = hInst;
  wc.hIcon = appIcon;
  wc.hIconSm = appIcon;
  wc.hCursor = cursorArrow;
  wc.lpszClassName = kCoreWindowClassW;
  RegisterClassExW(&wc);

  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int32_t systemDpi = windowDpi(nullptr);
  const Rect first = firstWindowRect(systemDpi, rectOf(work), windowFrame(kMainStyle, 0, systemDpi));
  HWND created = CreateWindowExW(0, kCoreWindowClassW, kTitle, kMainStyle, first.Left, first.Top, first.width(),
                                 first.height(), nullptr, nullptr, hInst, nullptr);
  if (!created) {
    // Nothing is pending yet; the workers only have to end before the process does.
    stopSaveWorker();
    stopAutoStartWorker();
    return 0;
  }
  hwnd = created;
  // Opened on a monitor of another DPI than the system's: sized for that one.
  if (dpi != systemDpi) {
    const Rect again = firstWindowRect(dpi, rectOf(work), windowFrame(kMainStyle, 0, dpi));
    SetWindowPos(hwnd, nullptr, again.Left, again.Top, again.width(), again.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, SW_SHOW);
  announceShown();

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }

  removeTrayIcon(hwnd);
  if (ringIcon) DestroyIcon(ringIcon);
  stopSaveWorker();
  stopAutoStartWorker();
  return 0;
}

}  // namespace
}  // namespace qv

// The UI runs on the process's main thread, the one that enters here, for the program's life.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  qv::restrictLibrarySearch();
  return qv::run();
}
