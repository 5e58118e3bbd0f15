#include "host/provision/launch_win32.h"

#include <algorithm>
#include <chrono>

#include "common/process_win32.h"
#include "common/system_error_win32.h"
#include "contract/names.h"
#include "host/provision/start.h"

namespace qv {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kLaunchLimit = std::chrono::seconds(5);
constexpr int kClassNameCapacity = 128;
// A core answers WM_CLOSE once it has saved, then ends within moments.
constexpr DWORD kCloseAnswerMs = 5000;
constexpr DWORD kCoreExitMs = 3000;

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

Status closeCoreWindow(HWND core) {
  DWORD pid = 0;
  GetWindowThreadProcessId(core, &pid);
  // Opened once, before the close: the handle that waits for the end is the one that may force it.
  const OwnedHandle process{OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid)};
  if (!process.h) return fail(strf("无法关闭正在运行的倒计时：%s", systemErrorText(GetLastError()).c_str()));
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(core, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kCloseAnswerMs, &answer))
    return fail("正在运行的倒计时没有响应，无法关闭");
  if (WaitForSingleObject(process.h, kCoreExitMs) == WAIT_OBJECT_0) return {};
  // It only hid, having saved.
  if (!endProcess(process.h)) return fail(strf("无法关闭正在运行的倒计时：%s", systemErrorText(GetLastError()).c_str()));
  return {};
}

std::expected<HWND, LaunchError> launchCore(const std::filesystem::path& corePath) {
  // Made before the launch, so the core finds it; an event left set by an earlier core is reset.
  const OwnedHandle shown{CreateEventW(nullptr, TRUE, FALSE, kCoreShownEventW)};
  if (shown.h) ResetEvent(shown.h);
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
  const OwnedHandle process{pi.hProcess};
  const auto deadline = std::chrono::steady_clock::now() + kLaunchLimit;
  const auto remainingMs = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return DWORD(std::max<int64_t>(0, left.count()));
  };
  const auto ended = [&] {
    DWORD code = 0;
    if (!GetExitCodeProcess(process.h, &code))
      return LaunchError(LaunchFailure::EndedEarly,
                         wrapError("核心启动阶段退出", Error(systemErrorText(GetLastError()))));
    return endedBeforeWindow(code);
  };

  // The window library is left alone until the core's window is shown or the core has ended.
  if (shown.h) {
    const HANDLE waitFor[] = {shown.h, process.h};
    const DWORD woke = WaitForMultipleObjects(2, waitFor, FALSE, remainingMs());
    if (woke == WAIT_OBJECT_0 + 1) return std::unexpected(ended());
    if (woke == WAIT_TIMEOUT) return std::unexpected(LaunchError(LaunchFailure::TimedOut, Error("核心窗口启动超时")));
  }
  // Another core may have set the event, or there is none: look for this process's window.
  for (;;) {
    if (HWND w = findCoreWindowForPID(pi.dwProcessId)) return w;
    const DWORD pause = std::min<DWORD>(DWORD(kPollInterval.count()), remainingMs());
    if (WaitForSingleObject(process.h, pause) == WAIT_OBJECT_0) return std::unexpected(ended());
    if (remainingMs() == 0) return std::unexpected(LaunchError(LaunchFailure::TimedOut, Error("核心窗口启动超时")));
  }
}

}  // namespace qv
