#include "host/setup/setup_win32.h"

#include <windows.h>

#include <chrono>
#include <cwchar>
#include <filesystem>

#include "common/clock.h"
#include "common/files.h"
#include "common/process_win32.h"
#include "common/wide_win32.h"
#include "contract/names.h"
#include "host/provision/autostart_win32.h"
#include "host/provision/launch_win32.h"
#include "host/provision/paths.h"
#include "host/provision/startup_log.h"
#include "host/provision/startup_win32.h"
#include "host/setup/arguments.h"
#include "host/setup/removal.h"
#include "host/names.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// More core windows than this means one keeps coming back; the removal stops trying.
constexpr int kMaxCores = 8;
// A host ends within one tick of its core; it may still save its settings then.
constexpr std::chrono::milliseconds kHostExitMs{5000};
constexpr std::chrono::milliseconds kHostPollMs{20};
// A host that has just taken its marker installs and starts the core before its window exists.
constexpr auto kHostWindowWait = std::chrono::seconds(15);
// The running host takes a command (or refuses it) at once, even while it carries out another.
constexpr UINT kCommandTakenMs = 5000;
// Its turn may come after many others queued before it; once begun, one command waits for the
// core's frames, about a second at worst per step.
constexpr auto kCommandTurnWait = std::chrono::seconds(90);
constexpr auto kCommandRunWait = std::chrono::seconds(30);
constexpr char kHostSilent[] = "正在运行的 Quorvell 没有回应，命令没有执行";
constexpr char kNotCarriedOut[] = "，命令没有执行";
constexpr char kCoreClosed[] = "Quorvell 已经关闭，命令没有执行";

// Waits until no host holds the single-instance marker any more.
bool waitForHostsToEnd() { return pollUntil([] { return !hostRunning(); }, kHostExitMs, kHostPollMs); }

// Deletes the autostart value when it starts the installed core; a value that starts anything
// else is the user's and stays. True when it was deleted.
Result<bool> removeCoreAutostart(const fs::path& core) {
  const auto program = autostartProgram();
  if (!program) return std::unexpected(program.error());
  if (!*program || !sameFilePath(**program, core)) return false;
  if (const Status deleted = deleteAutostart(); !deleted) return std::unexpected(deleted.error());
  return true;
}

RemovalReport uninstall() {
  RemovalReport report;
  report.userData = coreConfigPath();
  for (HWND core; report.coresClosed < kMaxCores && (core = findCoreWindow()); ++report.coresClosed) {
    if (const Status closed = closeCoreWindow(core); !closed) {
      report.failed.push_back({"Quorvell_core", closed.error().message()});
      return report;
    }
  }
  if (!waitForHostsToEnd()) {
    report.failed.push_back({"Quorvell.exe", "另一个 Quorvell 仍在运行，请先关闭它"});
    return report;
  }
  const fs::path folder = appDataDir();
  const auto autostart = removeCoreAutostart(installedCorePath());
  if (autostart) {
    report.autostartRemoved = *autostart;
  } else {
    report.failed.push_back({std::string(kRunKey) + "\\" + std::string(kRunValueName), autostart.error().message()});
  }
  removeInstalledFiles(folder, report);
  return report;
}


// The sender's side of a command handed to the running host, on its message-only window.
struct CommandWait {
  UINT begins = 0, done = 0;  // the handshake's registered messages
  bool begun = false;
  std::optional<host::CommandOutcome> outcome;
};

LRESULT CALLBACK commandSenderProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* wait = reinterpret_cast<CommandWait*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (wait && msg == wait->begins) {
    wait->begun = true;
    return 1;
  }
  if (wait && msg == wait->done) {
    using host::CommandOutcome;
    const auto outcome = CommandOutcome(wp);
    // Anything else is not an answer of the host's.
    if (outcome == CommandOutcome::Refused || outcome == CommandOutcome::Done ||
        outcome == CommandOutcome::CoreSilent || outcome == CommandOutcome::CoreClosed)
      wait->outcome = outcome;
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// Waits for the host's answer: first for the command's turn, then for its end. How it ended;
// none when the host did not answer in time or ended. Giving up returns, and the caller's window
// goes with it, so the host never begins the command later.
std::optional<host::CommandOutcome> awaitCommand(const CommandWait& wait, HANDLE hostProcess) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + kCommandTurnWait;
  bool running = false;
  for (;;) {
    MSG m;
    // Sent messages are handled inside PeekMessageW; posted ones are dispatched here.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (wait.outcome) return wait.outcome;
    if (wait.begun && !running) {
      running = true;
      deadline = Clock::now() + kCommandRunWait;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    const DWORD handles = hostProcess ? 1 : 0;
    if (MsgWaitForMultipleObjects(handles, &hostProcess, FALSE, DWORD(left), QS_ALLINPUT) == WAIT_OBJECT_0 && hostProcess)
      return std::nullopt;
  }
}

// Hands the command line tail to the running host's controller and waits for its answer: the
// process's exit code, 0 only when the command was carried out. The host explains a refusal;
// what it cannot explain (itself or its core silent, the core closed) is said here.
int sendCommand(HWND controller, const std::string& text) {
  using host::CommandOutcome;
  DWORD hostPid = 0;
  GetWindowThreadProcessId(controller, &hostPid);
  // The host says why when it refuses; its box comes to the front only with our leave.
  AllowSetForegroundWindow(hostPid);
  const OwnedHandle hostProcess{OpenProcess(SYNCHRONIZE, FALSE, hostPid)};
  // The running host takes commands only from a window of this class in a process of its own
  // program and session, and answers on it.
  WNDCLASSEXW cls{sizeof cls};
  cls.lpfnWndProc = commandSenderProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = host::kCommandSenderClassWide.data();
  RegisterClassExW(&cls);
  HWND self = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
  if (!self) return kExitFailed;
  CommandWait wait{registeredMessage(host::kCommandBeginsName), registeredMessage(host::kCommandDoneName)};
  SetWindowLongPtrW(self, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&wait));
  COPYDATASTRUCT data{host::kCountdownCommandTag, DWORD(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR taken = 0;
  const bool answered = SendMessageTimeoutW(controller, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                            reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kCommandTakenMs,
                                            &taken) != 0;
  const std::optional<CommandOutcome> outcome =
      !answered ? std::nullopt : taken == 1 ? awaitCommand(wait, hostProcess.h) : CommandOutcome::Refused;
  DestroyWindow(self);
  if (!outcome) {
    showHostBox(nullptr, kHostSilent, MB_ICONWARNING);
    return kExitFailed;
  }
  switch (*outcome) {
    case CommandOutcome::Done: return 0;
    case CommandOutcome::Refused: return kExitFailed;
    case CommandOutcome::CoreSilent:
      showHostBox(nullptr, std::string(host::kCoreSilentText) + kNotCarriedOut, MB_ICONWARNING);
      return kExitFailed;
    case CommandOutcome::CoreClosed:
      showHostBox(nullptr, kCoreClosed, MB_ICONWARNING);
      return kExitFailed;
  }
  return kExitFailed;
}

}  // namespace

std::optional<int> handToRunningHost(const wchar_t* tail) {
  const std::string text = fromU16(tail ? tail : L"");
  HWND controller = nullptr;
  bool noHost = false;
  // A host that holds its marker but has no window yet is still starting.
  pollUntil(
      [&] {
        controller = FindWindowW(host::kControllerClassWide.data(), nullptr);
        noHost = !controller && !hostRunning();
        return controller || noHost;
      },
      kHostWindowWait, kHostPollMs);
  if (noHost) return std::nullopt;
  if (controller) return sendCommand(controller, text);
  showHostBox(nullptr, kHostSilent, MB_ICONWARNING);
  return kExitFailed;
}

std::optional<int> runSetupCommand(const wchar_t* tail, std::optional<CountdownCommand>& command) {
  const Result<HostRequest> request = parseHostArguments(fromU16(tail ? tail : L""), nowMs());
  if (!request) {
    showHostBox(nullptr, request.error().message() + "\n\n" + usageText(), MB_ICONWARNING);
    return kExitUsage;
  }
  switch (request->action) {
    case HostAction::Start:
      return std::nullopt;
    case HostAction::Command:
      if (const std::optional<int> handed = handToRunningHost(tail)) return handed;
      command = request->command;
      return std::nullopt;
    case HostAction::Help:
      showHostBox(nullptr, usageText(), MB_ICONINFORMATION);
      return 0;
    case HostAction::Uninstall: {
      const RemovalReport report = uninstall();
      showHostBox(nullptr, removalMessage(report), report.ok() ? MB_ICONINFORMATION : MB_ICONERROR);
      return report.ok() ? 0 : kExitFailed;
    }
  }
  return std::nullopt;
}

}  // namespace qv
