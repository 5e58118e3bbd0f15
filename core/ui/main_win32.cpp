// Program entry and the main window of the core: the window's life and messages, the
// window-level switches, and the wiring of the portable code to Windows.
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <filesystem>
#include <optional>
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

namespace qv {
namespace {

constexpr wchar_t kTitle[] = L"Quorvell";
constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kEditorStyle = WS_CHILD | WS_TABSTOP | ES_CENTER;
constexpr LONG_PTR kFullscreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr UINT kFullscreenPlacement = SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING | SWP_DEFERERASE;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTickMs = 200;
// The editor sits inside the drawn box, never smaller than a usable field (pixels at 96 DPI).
constexpr int kEditorInsetX = 8, kEditorInsetY = 7, kEditorMinW = 30, kEditorMinH = 24;
constexpr int kEditorTextUnits = 256;
static_assert(kMainStyle == 0x02CF0000 && kEditorStyle == 0x40010001 && kFullscreenStyle == 0x92000000);
static_assert(kFullscreenPlacement == 0x2430);
// How long a second core waits for the running core's window, how often it looks, and how long
// that window may take to answer.
constexpr DWORD kOtherCoreWaitMs = 5000, kOtherCorePollMs = 20, kOtherCoreAnswerMs = 1000;

HWND hwnd = nullptr;
HINSTANCE hInst = nullptr;
HICON appIcon = nullptr;
HCURSOR cursorArrow = nullptr, cursorHand = nullptr;
HWND editor = nullptr;
// The edit control's own window procedure, which editorProc passes on to.
WNDPROC editorBaseProc = nullptr;
// The editor is a control outside the canvas mapping: its font is made for the window's DPI.
HFONT editorFont = nullptr;
// The DPI the window is laid out for.
int32_t dpi = kBaseDpi;
// The frame is drawn here and copied to the window in one transfer.
BackBuffer back;
RECT savedRect{};
LONG_PTR savedStyle = 0;
// Explorer broadcasts this after a restart; the notification icon must then be added again.
UINT taskbarCreated = 0;
TaskbarButton taskbarButton;
// The progress ring shown in the notification area, or none while it shows the program icon.
HICON ringIcon = nullptr;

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
    SetWindowPos(hwnd, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 kFullscreenPlacement);
  }
  back.release();
  applyTopMost();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---- The inline edit control ----

void setEditorPosition(Rect box) {
  const RECT p = logicalToPhysical(hwnd, box, logicalSize(fullscreen));
  const int insetX = scaleForDpi(kEditorInsetX, dpi), insetY = scaleForDpi(kEditorInsetY, dpi);
  SetWindowPos(editor, nullptr, p.left + insetX, p.top + insetY,
               std::max(scaleForDpi(kEditorMinW, dpi), int(p.right - p.left) - 2 * insetX),
               std::max(scaleForDpi(kEditorMinH, dpi), int(p.bottom - p.top) - 2 * insetY),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void makeEditorFont() {
  const FontStyle& input = fontStyle(FontId::Input);
  HFONT made = createFont(scaleForDpi(input.size, dpi), input.weight, textFaceName());
  if (!made) return;
  SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  if (editorFont) DeleteObject(editorFont);
  editorFont = made;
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

void closeWindow() {
  finishEditor(true);
  saveStateSync();
  if (st.CloseToTray) {
    ShowWindow(hwnd, SW_HIDE);
  } else {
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

// Screen readers read the last published frame; a press is the keyboard's.
AccessibleWindow access(
    [] {
      RECT rc{};
      GetClientRect(hwnd, &rc);
      return coreAccessTree(hits, hitLabels, rc.right, rc.bottom, reinterpret_cast<uintptr_t>(editor));
    },
    [](const AccessNode& node) { return pressRegion(node.key); });

LRESULT CALLBACK editorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

void onCreate(HWND w) {
  hwnd = w;
  initFonts(qvCoreShared.ext);
  updateEditorTheme(st, nullptr);
  editor = CreateWindowExW(0, L"EDIT", L"", kEditorStyle, 0, 0, 10, 10, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), hInst, nullptr);
  editorBaseProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorProc)));
  dpi = windowDpi(w);
  makeEditorFont();
  ShowWindow(editor, SW_HIDE);
  applyWindowChrome(w, st);
  applyTopMost();
  SetTimer(w, kTimerId, kTickMs, nullptr);
  TaskbarButton::allowCreatedMessage(w);
  addTrayIcon(w, appIcon);
}

// ---- DPI ----

// The window moved to a monitor of another DPI (or the user changed it): it takes the rectangle
// the system suggests for the new DPI. The canvas follows the client size by itself; the
// editor's font and insets are in pixels. Fullscreen keeps covering its screen.
void onDpiChanged(HWND w, int32_t newDpi, const RECT* suggested) {
  finishEditor(true);
  RECT now{};
  GetWindowRect(w, &now);
  const int32_t oldDpi = dpi;
  dpi = newDpi;
  makeEditorFont();
  if (fullscreen) {
    savedRect = toRECT(dpiChangedRect(std::nullopt, rectOf(savedRect), oldDpi, newDpi));
    return;
  }
  const Rect r = dpiChangedRect(suggested ? std::optional<Rect>(rectOf(*suggested)) : std::nullopt, rectOf(now), oldDpi,
                                newDpi);
  SetWindowPos(w, nullptr, r.Left, r.Top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  back.release();
  redraw();
}

bool onEscape() {
  if (pickerOpen) {
    pickerOpen = false;
    redraw();
  } else if (settingsOpen) {
    settingsOpen = false;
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
    default: return false;
  }
}

// Tab leaves the inline editor, committing it, and moves on as it does from the window.
LRESULT CALLBACK editorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_TAB) {
    SetFocus(hwnd);
    onKeyDown(wp);
    return 0;
  }
  // The edit control would beep at a Tab it cannot take.
  if (msg == WM_CHAR && wp == L'\t') return 0;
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
  saveStateSync();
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
      paint(w, back, st, fullscreen, frameHits, drawScreen);
      publishHits(hits, frameHits);
      hitLabels = frameLabels;
      access.announce();
      return 0;
    case WM_CLOSE: closeWindow(); return 0;
    case WM_DPICHANGED: onDpiChanged(w, HIWORD(wp), reinterpret_cast<const RECT*>(lp)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      timerTick();
      // The time left moves on also while no frame is drawn (hidden, or under the settings page).
      access.announce();
      return 0;
    case WM_GETOBJECT: return access.answer(w, wp, lp);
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
      onButtonDown(logicalPoint(w, lp, logicalSize(fullscreen)));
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
      saveStateSync();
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

  s.store = saveState;
  s.requestAutoStart = requestAutoStart;
}

// One core per logon session, so that two never save over each other's countdown. True when
// this process is the core. A core that finds another brings that one's window forward (waiting
// for it while that core is still starting) and is not needed; when the other ends meanwhile,
// this one takes its place. A core of an earlier release holds no marker: its window alone says
// that it runs. A core of this very program that holds the marker and shows no answering window
// by the end of the wait is stuck; it is ended and this one takes its place (saves are atomic,
// so its file is whole).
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
  const ULONGLONG deadline = GetTickCount64() + kOtherCoreWaitMs;
  do {
    const DWORD waited = WaitForSingleObject(marker, kOtherCorePollMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    if (HWND running = FindWindowW(kCoreWindowClassW, nullptr); running && windowAnswers(running, kOtherCoreAnswerMs)) {
      bringForward(running);
      return false;
    }
  } while (GetTickCount64() < deadline);
  const std::filesystem::path self = programPath();
  const auto sameName = [&](const std::filesystem::path& name) { return samePath(name, self.filename()); };
  for (const RunningProgram& other : processesWhere(sameName))
    if (samePath(other.image, self)) endProcess(other.pid);
  const DWORD waited = WaitForSingleObject(marker, kOtherCorePollMs);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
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
  const Rect first = firstWindowRect(systemDpi, rectOf(work));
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
    const Rect again = firstWindowRect(dpi, rectOf(work));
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
