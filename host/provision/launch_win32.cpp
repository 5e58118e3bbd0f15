#include "host/provision/launch_win32.h"


#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/system_error_win32.h"
#include "contract/names.h"
#include "host/provision/start.h"

namespace qv {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kLaunchLimit = std::chrono::seconds(5);
constexpr int kClassNameCapacity = 128;

// The one-slot queue the process waiter posts the core's exit status (or why it could not be
// read) into. Only the waiter posts, once, so posting never blocks; the slot outlives a launch
// that stopped listening.
struct ExitSlot {
  std::mutex m;
  std::condition_variable cv;
  std::optional<Result<uint32_t>> outcome;
};

struct Search {
  DWORD pid;
  HWND found = nullptr;
};

BOOL CALLBACK matchCoreWindow(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner != search->pid) return TRUE;
  wchar_t cls[kClassNameCapacity];
  if (GetClassNameW(w, cls, kClassNameCapacity) == 0) return TRUE;
  if (std::wstring_view(cls) != kCoreWindowClassW) return TRUE;
  search->found = w;
  return FALSE;
}

void waitForExit(HANDLE process, std::shared_ptr<ExitSlot> slot) {
  Result<uint32_t> outcome;
  DWORD code = 0;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
    outcome = fail(systemErrorText(GetLastError()));
  else
    outcome = uint32_t(code);
  CloseHandle(process);
  {
    std::lock_guard lock(slot->m);
    slot->outcome = std::move(outcome);
  }
  slot->cv.notify_all();
}

}  // namespace

HWND findCoreWindow() { return FindWindowW(kCoreWindowClassW, nullptr); }

bool coreRunning() {
  HANDLE marker = OpenMutexW(SYNCHRONIZE, FALSE, kCoreInstanceMarkerW);
  if (!marker) return GetLastError() != ERROR_FILE_NOT_FOUND;
  CloseHandle(marker);
  return true;
}

HWND findCoreWindowForPID(DWORD pid) {
  if (pid == 0) return nullptr;
  HWND first = findCoreWindow();
  if (!first) return nullptr;
  DWORD owner = 0;
  GetWindowThreadProcessId(first, &owner);
  if (owner == pid) return first;
  Search search{pid};
  EnumWindows(matchCoreWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::expected<HWND, LaunchError> launchCore(const std::filesystem::path& corePath) {
  std::wstring commandLine = L"\"" + corePath.wstring() + L"\"";
  const std::wstring folder = corePath.parent_path().wstring();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(corePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                      &pi)) {
    const DWORD code = GetLastError();
    const bool busy = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    return std::unexpected(LaunchError(busy ? LaunchFailure::FileBusy : LaunchFailure::NotStarted,
                                       wrapError("启动核心失败", Error(systemErrorText(code)))));
  }
  CloseHandle(pi.hThread);
  const auto start = std::chrono::steady_clock::now();

  auto slot = std::make_shared<ExitSlot>();
  std::thread(waitForExit, pi.hProcess, slot).detach();

  const auto deadline = start + kLaunchLimit;
  auto nextTick = start;
  for (;;) {
    if (HWND w = findCoreWindowForPID(pi.dwProcessId)) return w;
    nextTick += kPollInterval;
    std::unique_lock lock(slot->m);
    if (slot->cv.wait_until(lock, nextTick, [&] { return slot->outcome.has_value(); })) {
      if (*slot->outcome) return std::unexpected(endedBeforeWindow(**slot->outcome));
      return std::unexpected(
          LaunchError(LaunchFailure::EndedEarly, wrapError("核心启动阶段退出", slot->outcome->error())));
    }
    if (std::chrono::steady_clock::now() > deadline)
      return std::unexpected(LaunchError(LaunchFailure::TimedOut, Error("核心窗口启动超时")));
  }
}

}  // namespace qv
