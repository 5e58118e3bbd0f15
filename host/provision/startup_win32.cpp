#include "host/provision/startup_win32.h"

#include <chrono>
#include <thread>

#include "common/files.h"
#include "common/work_area_win32.h"
#include "common/wide_win32.h"
#include "host/provision/config_repair.h"
#include "host/provision/launch_win32.h"
#include "host/provision/startup_log.h"
#include "host/ui/window_names.h"

namespace qv {
namespace {

constexpr auto kDepartingInstanceWait = std::chrono::milliseconds(1200);
constexpr auto kMarkerRetryPause = std::chrono::milliseconds(10);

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
        attachRunningCore(core);
      CloseHandle(marker);
      return nullptr;
    }
    CloseHandle(marker);
    if (std::chrono::steady_clock::now() > deadline) return fail("上一次实例仍未完全退出，请稍后再试");
    std::this_thread::sleep_for(kMarkerRetryPause);
  }
}

Result<HWND> startOrAttachCore(const EmbeddedCore& core, const FileHasher& sha256) {
  normalizeVersionOverride();
  const auto corePath = ensureCoreAndIcon(core, sha256);
  if (!corePath) return std::unexpected(corePath.error());
  const auto first = launchCore(*corePath);
  if (first) return first;
  const ConfigRepair repair = recoverCoreConfig();
  if (!repair.repaired) return first;
  if (const auto second = launchCore(*corePath)) return second;
  return fail(strf("%s；清理运行状态后重试仍失败（原配置已备份：%s）", first.error().message().c_str(),
                   utf8Of(repair.backup).c_str()));
}

HWND attachRunningCore(HWND core) {
  ShowWindow(core, IsIconic(core) ? SW_RESTORE : SW_SHOW);
  moveIntoWorkArea(core);
  SetForegroundWindow(core);
  return core;
}

void showStartupError(std::string_view message) {
  const auto log = writeErrorLog(message);
  MessageBoxW(nullptr, u16(startupErrorText(message, log)).c_str(), u16(kStartupCaption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace qv
