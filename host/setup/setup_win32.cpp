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
#include "host/ui/window_names.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// More core windows than this means one keeps coming back; the removal stops trying.
constexpr int kMaxCores = 8;
// A host ends within one tick of its core; it may still save its settings then.
constexpr DWORD kHostExitMs = 5000;
constexpr DWORD kHostPollMs = 20;
// A host that has just taken its marker installs and starts the core before its window exists.
constexpr auto kHostWindowWait = std::chrono::seconds(15);
// Applying a deadline waits for the core's frames, about a second at worst per step.
constexpr UINT kCommandAnswerMs = 15000;

// Waits until no host holds the single-instance marker any more.
bool waitForHostsToEnd() {
  const DWORD start = GetTickCount();
  for (;;) {
    const OwnedHandle marker{OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMarkerName)};
    if (!marker.h) return true;
    if (GetTickCount() - start > kHostExitMs) return false;
    Sleep(kHostPollMs);
  }
}

// Deletes the autostart value when it starts the installed core; a value that starts anything
// else is the user's and stays. True when it was deleted.
Result<bool> removeCoreAutostart(const fs::path& core) {
  const auto program = autostartProgram();
  if (!program) return std::unexpected(program.error());
  if (!*program || !samePath(**program, core)) return false;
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

void showMessage(const std::string& text, UINT icon) {
  MessageBoxW(nullptr, u16(text).c_str(), u16(kStartupCaption).c_str(), MB_OK | icon);
}

}  // namespace

std::optional<int> handToRunningHost(const wchar_t* tail) {
  const std::string text = fromU16(tail ? tail : L"");
  const auto deadline = std::chrono::steady_clock::now() + kHostWindowWait;
  for (;;) {
    if (HWND controller = FindWindowW(host::kControllerClassWide.data(), nullptr)) {
      // The running host takes commands only from a window of a process in its session.
      HWND self = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      if (!self) return kExitFailed;
      COPYDATASTRUCT data{host::kCountdownCommandTag, DWORD(text.size()), const_cast<char*>(text.data())};
      DWORD_PTR applied = 0;
      const bool answered = SendMessageTimeoutW(controller, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                                reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kCommandAnswerMs,
                                                &applied) != 0;
      DestroyWindow(self);
      return answered && applied == 1 ? 0 : kExitFailed;
    }
    // A host that holds its marker but has no window yet is still starting.
    const OwnedHandle marker{OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMarkerName)};
    if (!marker.h) return std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) return kExitFailed;
    Sleep(kHostPollMs);
  }
}

std::optional<int> runSetupCommand(const wchar_t* tail, std::optional<CountdownCommand>& command) {
  const Result<HostRequest> request = parseHostArguments(fromU16(tail ? tail : L""), nowMs());
  if (!request) {
    showMessage(request.error().message() + "\n\n" + usageText(), MB_ICONWARNING);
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
      showMessage(usageText(), MB_ICONINFORMATION);
      return 0;
    case HostAction::Uninstall: {
      const RemovalReport report = uninstall();
      showMessage(removalMessage(report), report.ok() ? MB_ICONINFORMATION : MB_ICONERROR);
      return report.ok() ? 0 : kExitFailed;
    }
  }
  return std::nullopt;
}

}  // namespace qv
