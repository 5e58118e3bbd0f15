#include "host/ui/controller.h"

#include <objbase.h>

#include "common/clock.h"
#include "draw/canvas_win32.h"
#include "host/bridge/core_bridge_win32.h"
#include "host/config/addon_config.h"
#include "host/provision/startup_log.h"
#include "host/provision/startup_win32.h"
#include "host/ui/command.h"
#include "host/ui/compact_win32.h"
#include "host/ui/date_planner_win32.h"
#include "host/ui/draw_helpers_win32.h"
#include "host/ui/finish_overlay.h"
#include "host/ui/finish_win32.h"
#include "host/ui/host_ui_win32.h"
#include "host/ui/work_area.h"

namespace qv {
namespace host {
namespace {

constexpr UINT_PTR kTickTimer = 1;
// A sender answers whether it still waits at once, unless it has given up and stopped listening.
constexpr UINT kSenderAnswerMs = 2000;

// The one interface of this process; the window procedure of every host class reaches it here.
HostUi* current = nullptr;

LRESULT controllerProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);

LRESULT CALLBACK appWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!current || !w) return DefWindowProcW(w, msg, wp, lp);
  HostUi& ui = *current;
  if (w == ui.controller) return controllerProc(ui, w, msg, wp, lp);
  if (w == ui.compact) return compactProc(ui, w, msg, wp, lp);
  if (w == ui.finishVeil) return finishVeilProc(ui, w, msg, wp, lp);
  if (w == ui.finishCard) return finishCardProc(ui, w, msg, wp, lp);
  if (w == ui.resetHint) return resetHintProc(ui, w, msg, wp, lp);
  if (w == ui.datePlanner) return datePlannerProc(ui, w, msg, wp, lp);
  return DefWindowProcW(w, msg, wp, lp);
}

HostWindows windowsOf(HostUi& ui) {
  HostWindows w;
  w.coreExists = [&ui] { return IsWindow(ui.coreHwnd) != FALSE; };
  w.coreVisible = [&ui] { return IsWindowVisible(ui.coreHwnd) != FALSE; };
  w.compactExists = [&ui] { return IsWindow(ui.compact) != FALSE; };
  w.shutdown = [&ui] {
    shutdown(ui);
    PostQuitMessage(0);
  };
  w.revealCore = [&ui] { revealMainWindowStartup(ui.coreHwnd); };
  w.enterCompact = [&ui] { enterCompact(ui); };
  w.repaintCompact = [&ui](CompactRepaint what) { repaintCompact(ui, what); };
  w.showDatePlanner = [&ui] { showDatePlanner(ui); };
  w.hideResetHint = [&ui] { hideResetHint(ui); };
  w.showResetHint = [&ui] {
    showResetHintIfNeeded(ui);
    positionResetHint(ui);
  };
  w.showFinish = [&ui] { showFinish(ui); };
  w.hideFinish = [&ui] { hideFinish(ui); };
  w.positionFinish = [&ui] { positionFinish(ui); };
  w.playFinishSound = playFinishSound;
  w.flashCore = [&ui] { flashCoreButton(ui.coreHwnd); };
  w.stopFlash = [&ui] { stopFlashingCoreButton(ui.coreHwnd); };
  w.coreForeground = [&ui] { return GetForegroundWindow() == ui.coreHwnd; };
  w.countdownForeground = [&ui] {
    const HWND front = GetForegroundWindow();
    // The veil over it counts as the window it covers: showing it may have moved the foreground there.
    if (!front || (front != ui.coreHwnd && front != ui.finishVeil && !(ui.app.compact.mode && front == ui.compact)))
      return false;
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    constexpr DWORD kInMenu = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;
    return !GetGUIThreadInfo(GetWindowThreadProcessId(front, nullptr), &gui) || !(gui.flags & kInMenu);
  };
  w.focusFinish = [&ui] { focusFinish(ui); };
  w.snooze = [&ui](int64_t minutes) { queueUserCommand(ui, snoozeCommand(minutes)); };
  return w;
}

CommandIo commandIo(HostUi& ui) {
  CommandIo io;
  io.saveConfig = storeSettings;
  io.enterCompact = [&ui] { enterCompact(ui); };
  return io;
}

// Queues a countdown command; why it was refused is shown. `sender`, when there is one, is asked
// whether it still waits right before the command runs and told afterwards whether it was carried
// out.
void queueCommand(HostUi& ui, const CountdownCommand& command, HWND sender) {
  CommandQueue::Work work;
  if (sender)
    work.wanted = [sender] {
      DWORD_PTR waits = 0;
      return SendMessageTimeoutW(sender, kCommandBegins, 0, 0, SMTO_ABORTIFHUNG, kSenderAnswerMs, &waits) && waits == 1;
    };
  work.run = [&ui, command, sender] {
    const Status done = runCountdownCommand(ui.app, command, commandIo(ui), nowMs());
    if (sender) PostMessageW(sender, kCommandDone, done ? 1 : 0, 0);
    if (!done) warn(ui, nullptr, done.error().message());
  };
  enqueue(ui, std::move(work));
}

// A command handed over by another start of the host. The session check only turns away a
// sender of another logon session (anything else is not the user's request and is ignored
// without a word); what guards the channel is that only windows of this desktop reach ours, and
// that Windows keeps WM_COPYDATA from a process of lower integrity out (UIPI). It is copied
// and queued, never run here: this message also arrives while the host waits for the core inside
// another command. 1 says it was queued, 0 that it was refused, and the host says why.
LRESULT takeCommand(HostUi& ui, HWND sender, const COPYDATASTRUCT* data) {
  DWORD pid = 0, senderSession = 0, ownSession = 0;
  if (!data || data->dwData != kCountdownCommandTag || !IsWindow(sender) || !GetWindowThreadProcessId(sender, &pid) ||
      !ProcessIdToSessionId(pid, &senderSession) || !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) ||
      senderSession != ownSession)
    return 0;
  const std::string_view text(data->lpData ? static_cast<const char*>(data->lpData) : "", data->lpData ? data->cbData : 0);
  const Result<CountdownCommand> command = handedCommand(text, nowMs());
  if (!command) {
    warn(ui, nullptr, command.error().message());
    return 0;
  }
  queueCommand(ui, *command, sender);
  return 1;
}

LRESULT controllerProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA:
      return takeCommand(ui, reinterpret_cast<HWND>(wp), reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case kRunCommands:
      if (ui.commands.runNext()) PostMessageW(w, kRunCommands, 0, 0);
      return 0;
    case kShowWarnings:
      // The box's own loop may come back here: the next box opens only once this one is closed.
      while (const std::optional<WarningBoxes::Warning> next = ui.warnings.open()) {
        const HWND owner = static_cast<HWND>(next->owner);
        showHostWarning(IsWindow(owner) ? owner : nullptr, next->text);
        ui.warnings.closed();
      }
      return 0;
    case WM_TIMER:
      tick(ui.app, ui.windows);
      return 0;
    case WM_DISPLAYCHANGE:
      keepWidgetOnScreen(ui);
      return 0;
    case WM_SETTINGCHANGE:
      if (wp == SPI_SETWORKAREA) keepWidgetOnScreen(ui);
      return DefWindowProcW(w, msg, wp, lp);
    case WM_DESTROY:
      KillTimer(w, kTickTimer);
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

Status registerClasses() {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  for (const char* name : {kControllerClass, kCompactClass, kFinishVeilClass, kFinishCardClass, kResetHintClass,
                           kDatePlannerClass})
    if (const Status registered = registerClass(name, appWndProc, arrow); !registered) return registered;
  return {};
}

}  // namespace

bool recaptureOrLose(HWND w, LPARAM gainer) {
  const HWND to = reinterpret_cast<HWND>(gainer);
  if (to == w) return false;
  if (!to && GetActiveWindow() == w && (GetKeyState(VK_LBUTTON) & 0x8000)) {
    SetCapture(w);
    return false;
  }
  return true;
}

LRESULT answerReader(AccessibleWindow* reader, HWND w, WPARAM wp, LPARAM lp) {
  static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (reader && com)
    if (const std::optional<LRESULT> answered = reader->answer(w, wp, lp)) return *answered;
  return DefWindowProcW(w, WM_GETOBJECT, wp, lp);
}

void showHostWarning(HWND owner, std::string_view message) {
  // In front even when the host is not: a start that handed over a command allowed it.
  showHostBox(owner, message, MB_ICONWARNING | MB_SETFOREGROUND);
}

void queueUserCommand(HostUi& ui, const CountdownCommand& command) { queueCommand(ui, command, nullptr); }

void enqueue(HostUi& ui, CommandQueue::Work work) {
  ui.commands.add(std::move(work));
  PostMessageW(ui.controller, kRunCommands, 0, 0);
}

void warn(HostUi& ui, HWND owner, std::string_view message) {
  ui.warnings.add({std::string(message), owner});
  PostMessageW(ui.controller, kShowWarnings, 0, 0);
}

void reportWindowFailure(std::string_view what, const Error& cause) {
  const std::string message = "无法打开" + std::string(what) + "：" + cause.message();
  writeErrorLog(message);
  showHostWarning(nullptr, message);
}

void revealMainWindowStartup(HWND core) {
  if (!IsWindowVisible(core)) ShowWindow(core, SW_RESTORE);
  fitMainWindowToWorkArea(core);
  SetForegroundWindow(core);
}

void fitMainWindowToWorkArea(HWND w) {
  const std::optional<Rect> r = windowRect(w);
  if (!r) return;
  HMONITOR monitor = MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!monitor || !GetMonitorInfoW(monitor, &mi)) return;
  if (const auto fitted = fitToWorkArea(*r, rectOf(mi.rcWork), windowDpi(w)))
    SetWindowPos(w, HWND_TOP, fitted->Left, fitted->Top, fitted->width(), fitted->height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void shutdown(HostUi& ui) {
  destroyDatePlanner(ui);
  for (HWND* w : {&ui.compact, &ui.resetHint, &ui.finishCard, &ui.finishVeil, &ui.controller}) {
    if (*w) DestroyWindow(*w);
    *w = nullptr;
  }
  if (ui.coreHwnd) {
    CompactState& c = ui.app.compact;
    if (c.parked) {
      SetWindowPos(ui.coreHwnd, HWND_TOP, c.coreRect.Left, c.coreRect.Top, c.coreRect.width(), c.coreRect.height(),
                   SWP_NOACTIVATE);
      c.parked = false;
    }
    SetWindowLongPtrW(ui.coreHwnd, GWL_EXSTYLE, ui.oldCoreExStyle);
    if (ui.oldCoreStyle) SetWindowLongPtrW(ui.coreHwnd, GWL_STYLE, ui.oldCoreStyle);
  }
  if (ui.bridge) ui.bridge->Close();
}

}  // namespace host

Status runUI(HWND core, uint64_t sharedRva, const std::optional<CountdownCommand>& command) {
  using namespace host;
  auto bridge = newCoreBridge(core, sharedRva);
  if (!bridge) return std::unexpected(bridge.error());

  HostUi ui;
  ui.coreHwnd = core;
  ui.bridge = std::move(*bridge);
  ui.app = newApp(*ui.bridge, loadAddonConfig(), nowMs());
  ui.windows = windowsOf(ui);
  current = &ui;
  struct Release {
    ~Release() { current = nullptr; }
  } release;

  if (const Status registered = registerClasses(); !registered) {
    ui.bridge->Close();
    return registered;
  }
  ui.oldCoreStyle = GetWindowLongPtrW(core, GWL_STYLE);
  ui.oldCoreExStyle = GetWindowLongPtrW(core, GWL_EXSTYLE);

  const Result<HWND> controller =
      createWindow(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kControllerClass, "", WS_POPUP, -32000, -32000, 1, 1, nullptr);
  if (!controller) {
    shutdown(ui);
    return std::unexpected(wrapError("创建控制窗口失败", controller.error()));
  }
  ui.controller = *controller;
  SetTimer(ui.controller, kTickTimer, UINT(kTickIntervalMs), nullptr);
  if (command) queueCommand(ui, *command, nullptr);

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (takeDatePlannerMessage(ui, m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  shutdown(ui);
  return {};
}

}  // namespace qv
