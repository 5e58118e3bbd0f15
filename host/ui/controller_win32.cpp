#include "host/ui/controller.h"

#include "common/clock.h"
#include "host/bridge/core_bridge_win32.h"
#include "host/config/addon_config.h"
#include "host/provision/startup_log.h"
#include "host/ui/command.h"
#include "host/ui/compact_win32.h"
#include "host/ui/date_planner_win32.h"
#include "host/ui/draw_helpers_win32.h"
#include "host/ui/finish_win32.h"
#include "host/ui/host_ui_win32.h"
#include "host/ui/work_area.h"

namespace qv {
namespace host {
namespace {

constexpr UINT_PTR kTickTimer = 1;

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
  w.positionFinish = [&ui] { positionFinish(ui); };
  w.playFinishSound = playFinishSound;
  w.flashCore = [&ui] { flashCoreButton(ui.coreHwnd); };
  return w;
}

CommandIo commandIo(HostUi& ui) {
  CommandIo io;
  io.saveConfig = storeSettings;
  io.enterCompact = [&ui] { enterCompact(ui); };
  return io;
}

// Carries out a countdown command; a failure is shown in a warning box.
void runCommand(HostUi& ui, const CountdownCommand& command) {
  if (const Status done = runCountdownCommand(ui.app, command, commandIo(ui), nowMs()); !done)
    showHostWarning(nullptr, done.error().message());
}

// A command handed over by another start of the host, taken only from a window of a process in
// this logon session. True when it was carried out; why it was not is shown once the sender has
// its answer, so the sender is not held while the box is open.
bool acceptCommand(HostUi& ui, HWND sender, const COPYDATASTRUCT* data) {
  DWORD pid = 0, senderSession = 0, ownSession = 0;
  if (!data || data->dwData != kCountdownCommandTag || !data->lpData || data->cbData > kMaxCommandBytes ||
      !IsWindow(sender) || !GetWindowThreadProcessId(sender, &pid) || !ProcessIdToSessionId(pid, &senderSession) ||
      !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) || senderSession != ownSession)
    return false;
  const std::string_view text(static_cast<const char*>(data->lpData), data->cbData);
  const Result<HostRequest> request = parseHostArguments(text, nowMs());
  if (!request || request->action != HostAction::Command) return false;
  const Status done = runCountdownCommand(ui.app, request->command, commandIo(ui), nowMs());
  if (!done) {
    ui.commandFailure = done.error().message();
    PostMessageW(ui.controller, kShowCommandFailure, 0, 0);
  }
  return bool(done);
}

LRESULT controllerProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA:
      return acceptCommand(ui, reinterpret_cast<HWND>(wp), reinterpret_cast<const COPYDATASTRUCT*>(lp)) ? 1 : 0;
    case kShowCommandFailure:
      showHostWarning(nullptr, ui.commandFailure);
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

bool captureLost(HWND w, LPARAM gainer) {
  const HWND to = reinterpret_cast<HWND>(gainer);
  if (to == w) return false;
  if (!to && GetActiveWindow() == w && (GetKeyState(VK_LBUTTON) & 0x8000)) {
    SetCapture(w);
    return false;
  }
  return true;
}

void showHostWarning(HWND owner, std::string_view message) {
  MessageBoxW(owner, utf16Ptr(message).get(), utf16Ptr(kStartupCaption).get(), MB_OK | MB_ICONWARNING);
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
  if (const auto fitted = fitToWorkArea(*r, rectOf(mi.rcWork)))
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
  if (command) runCommand(ui, *command);

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  shutdown(ui);
  return {};
}

}  // namespace qv
