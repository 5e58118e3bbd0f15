#include "host/ui/controller.h"

#include <objbase.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <stop_token>
#include <thread>

#include "common/clock.h"
#include "common/library_search_win32.h"
#include "common/process_win32.h"
#include "draw/canvas_win32.h"
#include "draw/system_colors_win32.h"
#include "host/bridge/core_bridge_win32.h"
#include "host/config/addon_config.h"
#include "host/provision/startup_log.h"
#include "host/provision/sha256_win32.h"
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

// How often the core is asked whether it answers, from the watch's own thread.
constexpr auto kCoreCheckPause = std::chrono::seconds(1);

// Asks from its own thread, one check after another, whether the core's window answers, as the
// start asks it. Once the core counts as stuck it applies the start's remedy from here, then posts
// kCoreStuck to the controller and stops: the host's windows are owned by the core window, which
// ties their input to the core's, so the interface thread may itself be waiting on the stuck core
// until its process is gone.
class CoreWatch {
 public:
  CoreWatch(HWND core, HWND controller, std::function<void()> endStuckCore)
      : endStuckCore_(std::move(endStuckCore)),
        thread_([this, core, controller](std::stop_token stop) { watch(stop, core, controller); }) {}

  // Another start found the core silent: the next check decides at once.
  void checkNow() {
    asked_ = true;
    wake_.notify_all();
  }
  // Set before kCoreStuck is posted, so that message counts only when it came from here.
  bool stuck() const { return stuck_; }

 private:
  void watch(std::stop_token stop, HWND core, HWND controller) {
    SilenceWatch silence;
    while (!stop.stop_requested()) {
      const bool asked = asked_.exchange(false);
      const int64_t sent = steadyMs();
      const bool answered = windowAnswers(core, kCoreAnswerMs);
      if (silence.stuck(answered, asked, sent, steadyMs())) {
        stuck_ = true;
        if (endStuckCore_) endStuckCore_();
        PostMessageW(controller, kCoreStuck, 0, 0);
        return;
      }
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, stop, kCoreCheckPause, [this] { return asked_.load(); });
    }
  }
  static int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  const std::function<void()> endStuckCore_;
  std::atomic<bool> asked_{false}, stuck_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: it starts once the rest is made, and is stopped and joined first
};

namespace {

constexpr UINT_PTR kTickTimer = 1;
// How often settings that could not be stored, or a settings file that was held, are tried again.
constexpr UINT_PTR kSettingsTimer = 2;
constexpr UINT kSettingsRetryMs = 3000;
// A sender answers whether it still waits at once, unless it has given up and stopped listening.
constexpr UINT kSenderAnswerMs = 2000;

// The messages of the command handshake, registered by name.
UINT commandBegins() {
  static const UINT m = registeredMessage(kCommandBeginsName);
  return m;
}
UINT commandDone() {
  static const UINT m = registeredMessage(kCommandDoneName);
  return m;
}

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
  io.saveConfig = [&ui](const AddonConfig& cfg) { storeSettings(ui, cfg); };
  io.enterCompact = [&ui] { enterCompact(ui); };
  return io;
}

// The program file of a process is this host's program: the same file, or one of the same bytes
// (a copy of Quorvell.exe kept elsewhere).
bool runsThisProgram(DWORD pid) {
  const auto image = processImage(pid), own = processImage(GetCurrentProcessId());
  if (!image || !own) return false;
  if (sameFilePath(*image, *own)) return true;
  const Result<std::string> theirs = sha256File(*image), ours = sha256File(*own);
  return theirs && ours && *theirs == *ours;
}

// The window named as the sender is a command sender's window (its class) of a process of this
// session running this host's program: the only kind of window the handshake's answers go to.
bool isCommandSender(HWND sender) {
  std::array<wchar_t, std::size(kCommandSenderClass) + 1> cls{};
  DWORD pid = 0, senderSession = 0, ownSession = 0;
  return IsWindow(sender) && GetClassNameW(sender, cls.data(), int(cls.size())) &&
         std::wcscmp(cls.data(), kCommandSenderClassWide.data()) == 0 && GetWindowThreadProcessId(sender, &pid) &&
         ProcessIdToSessionId(pid, &senderSession) && ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) &&
         senderSession == ownSession && runsThisProgram(pid);
}

// Queues a countdown command. `sender`, when there is one, is asked whether it still waits right
// before the command runs and told afterwards how it ended, or that the host's interface ended
// before its turn; the host shows why it refused one. Without a sender (the host's own command
// line) the host also says that the core did not answer.
void queueCommand(HostUi& ui, const CountdownCommand& command, HWND sender) {
  CommandQueue::Work work;
  // The sender's window may be gone by then and its handle given to another window.
  const auto tell = [sender](CommandOutcome outcome) {
    if (isCommandSender(sender)) PostMessageW(sender, commandDone(), WPARAM(outcome), 0);
  };
  if (sender) {
    work.wanted = [sender] {
      DWORD_PTR waits = 0;
      return isCommandSender(sender) &&
             SendMessageTimeoutW(sender, commandBegins(), 0, 0, SMTO_ABORTIFHUNG, kSenderAnswerMs, &waits) &&
             waits == 1;
    };
    work.abandoned = [&ui, tell] { tell(ui.coreStuck ? CommandOutcome::CoreSilent : CommandOutcome::CoreClosed); };
  }
  work.run = [&ui, command, sender, tell] {
    const CommandEnd end = carryOutCommand(ui.app, command, commandIo(ui), nowMs());
    tell(end.outcome);
    if (!sender) ui.ownCommandDone = end.outcome == CommandOutcome::Done;
    // A sender says itself that the core was silent; a countdown left reset is said here anyway.
    if (end.outcome == CommandOutcome::Refused ||
        (end.outcome == CommandOutcome::CoreSilent && (!sender || end.countdownChanged)))
      warn(ui, nullptr, end.why);
  };
  enqueue(ui, std::move(work));
}

// A command handed over by another start of the host. Anything but a command sender's window of
// this program and session is not the user's request and is ignored without a word (what also
// guards the channel: only windows of this desktop reach ours, and Windows keeps WM_COPYDATA
// from a process of lower integrity out). It is copied and queued, never run here: this message
// also arrives while the host waits for the core inside another command. 1 says it was queued,
// 0 that it was refused, and the host says why.
LRESULT takeCommand(HostUi& ui, HWND sender, const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kCountdownCommandTag || !isCommandSender(sender)) return 0;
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
    case kCheckCore:
      if (ui.watch) ui.watch->checkNow();
      return 0;
    case kCoreStuck:
      // Nothing more is asked of the core; the start's remedy replaces it.
      if (!ui.watch || !ui.watch->stuck()) return 0;
      ui.coreStuck = true;
      shutdown(ui);
      PostQuitMessage(0);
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
      if (wp == kSettingsTimer) {
        settleSettings(ui);
      } else {
        tick(ui.app, ui.windows);
      }
      return 0;
    case WM_DISPLAYCHANGE:
      keepWidgetOnScreen(ui);
      return 0;
    // The session ends once every program has answered; the host may be ended right after.
    case WM_QUERYENDSESSION:
      settleSettings(ui);
      return TRUE;
    case WM_ENDSESSION:
      if (wp) settleSettings(ui);
      return 0;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      if (msg == WM_SETTINGCHANGE && wp == SPI_SETWORKAREA) keepWidgetOnScreen(ui);
      // High contrast turned on or off, or its colours changed: every drawn window again.
      if (refreshHighContrast())
        for (const HWND drawn : {ui.compact, ui.finishCard, ui.resetHint, ui.datePlanner})
          if (drawn) InvalidateRect(drawn, nullptr, FALSE);
      return DefWindowProcW(w, msg, wp, lp);
    case WM_DESTROY:
      KillTimer(w, kTickTimer);
      KillTimer(w, kSettingsTimer);
      return 0;
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

// Once a process: the interface runs again on a core that replaced a stuck one, and a class
// stays registered until the process ends.
Status registerClasses() {
  static const Status registered = [] {
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    for (const char* name : {kControllerClass, kCompactClass, kFinishVeilClass, kFinishCardClass, kResetHintClass,
                             kDatePlannerClass})
      if (Status one = registerClass(name, appWndProc, arrow); !one) return one;
    return Status{};
  }();
  return registered;
}

}  // namespace

LRESULT answerReader(AccessibleWindow* reader, HWND w, WPARAM wp, LPARAM lp) {
  // COM's library is loaded for a reader only; one the system folder cannot give refuses readers.
  static const bool com =
      systemLibrariesLoad({"ole32.dll"}) && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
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
  // Giving a window back sends it messages, which a core that stopped answering never takes.
  if (ui.coreHwnd && !ui.coreStuck) {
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

Result<UiRun> runUI(HWND core, uint64_t sharedRva, const std::optional<CountdownCommand>& command,
                    std::function<void()> endStuckCore) {
  using namespace host;
  auto bridge = newCoreBridge(core, sharedRva);
  if (!bridge) return std::unexpected(bridge.error());

  HostUi ui;
  ui.coreHwnd = core;
  ui.bridge = std::move(*bridge);
  AddonFile addonFile;
  AddonConfig cfg = loadAddonConfig(addonFile);
  ui.app = newApp(*ui.bridge, cfg, nowMs());
  ui.app.addonFile = addonFile;
  ui.windows = windowsOf(ui);
  current = &ui;
  struct Release {
    ~Release() { current = nullptr; }
  } release;

  if (const Status registered = registerClasses(); !registered) {
    ui.bridge->Close();
    return std::unexpected(registered.error());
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
  refreshHighContrast();
  SetTimer(ui.controller, kTickTimer, UINT(kTickIntervalMs), nullptr);
  SetTimer(ui.controller, kSettingsTimer, kSettingsRetryMs, nullptr);
  CoreWatch watch(core, ui.controller, std::move(endStuckCore));
  ui.watch = &watch;
  if (command) queueCommand(ui, *command, nullptr);

  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (takeDatePlannerMessage(ui, m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  shutdown(ui);
  ui.watch = nullptr;
  // Commands still waiting for their turn will not have it: their senders are told why.
  ui.commands.abandon();
  // The watch may have ended the stuck core before the interface took its message: its window
  // then went away as a closed core's does.
  return UiRun{ui.coreStuck || watch.stuck() ? UiEnd::CoreStuck : UiEnd::CoreGone, ui.ownCommandDone};
}

}  // namespace qv
