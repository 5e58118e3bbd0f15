#include "host/provision/startup_win32.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "common/work_area_win32.h"
#include "common/wide_win32.h"
#include "host/provision/launch_win32.h"
#include "host/provision/startup_log.h"
#include "host/ui/window_names.h"

namespace qv {
namespace {

constexpr auto kDepartingInstanceWait = std::chrono::milliseconds(1200);
constexpr auto kMarkerRetryPause = std::chrono::milliseconds(10);
// A core that ended because another won the start waited for the winner's window itself, so
// the window is normally there already.
constexpr auto kCoreAppearLimit = std::chrono::seconds(5);
constexpr auto kCoreAppearPoll = std::chrono::milliseconds(10);
// A core asked to close saves its state first.
constexpr auto kCoreCloseLimit = std::chrono::milliseconds(5000);

// The program file of the process that owns `w`.
std::optional<std::filesystem::path> imagePathOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::wstring path(32768, L'\0');
  DWORD size = DWORD(path.size());
  const bool ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
  CloseHandle(process);
  if (!ok) return std::nullopt;
  path.resize(size);
  return std::filesystem::path(path);
}

}  // namespace

Result<HANDLE> acquireInstanceMarker() {
  const auto deadline = std::chrono::steady_clock::now() + kDepartingInstanceWait;
  for (;;) {
    HANDLE marker = CreateMutexW(nullptr, FALSE, kInstanceMarkerName);
    if (!marker) return fail("无法创建单实例互斥量");
    if (GetLastError() != ERROR_ALREADY_EXISTS) return marker;
    if (HWND core = findCoreWindow()) {
      // In compact mode the core window waits off-screen and the widget stands in for it.
      if (HWND widget = FindWindowW(host::kCompactClassWide.data(), nullptr); widget && IsWindowVisible(widget))
        PostMessageW(widget, host::kBringWidgetForward, 0, 0);
      else
        bringForward(core);
      CloseHandle(marker);
      return nullptr;
    }
    CloseHandle(marker);
    if (std::chrono::steady_clock::now() > deadline) return fail("上一次实例仍未完全退出，请稍后再试");
    std::this_thread::sleep_for(kMarkerRetryPause);
  }
}

StartCalls win32StartCalls(std::string_view coreDigest, FileHasher sha256) {
  StartCalls calls;
  calls.findCore = [] { return static_cast<void*>(coreRunning() ? findCoreWindow() : nullptr); };
  calls.waitForCore = [] {
    const auto deadline = std::chrono::steady_clock::now() + kCoreAppearLimit;
    HWND w = findCoreWindow();
    while (!w && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kCoreAppearPoll);
      w = findCoreWindow();
    }
    return static_cast<void*>(w);
  };
  calls.runsThisBuild = [digest = std::string(coreDigest), sha256](void* window) {
    const auto image = imagePathOf(static_cast<HWND>(window));
    if (!image) return false;
    const auto running = sha256(*image);
    return running && *running == digest;
  };
  calls.closeCore = [](void* window) {
    const HWND w = static_cast<HWND>(window);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    const bool ended = PostMessageW(w, WM_CLOSE, 0, 0) &&
                       WaitForSingleObject(process, DWORD(kCoreCloseLimit.count())) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
  };
  calls.bringForward = [](void* window) { bringForward(static_cast<HWND>(window)); };
  calls.launch = [](const std::filesystem::path& corePath) -> std::expected<void*, LaunchError> {
    auto w = launchCore(corePath);
    if (!w) return std::unexpected(w.error());
    return static_cast<void*>(*w);
  };
  calls.pause = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  return calls;
}

void showStartupError(std::string_view message) {
  const auto log = writeErrorLog(message);
  MessageBoxW(nullptr, u16(startupErrorText(message, log)).c_str(), u16(kStartupCaption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace qv
