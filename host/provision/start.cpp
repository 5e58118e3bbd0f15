#include "host/provision/start.h"

#include "common/files.h"
#include "contract/names.h"
#include "host/provision/config_repair.h"

namespace qv {
namespace {

using Launched = std::expected<void*, LaunchError>;

// A running core of this build is used as it is. One of another build would take this build's
// writes at the wrong places, so it is asked to close instead: nullptr then says it has closed
// and the carried core is to be started in its place.
Result<void*> takeOver(const StartCalls& calls, void* running) {
  if (calls.runsThisBuild(running)) {
    calls.bringForward(running);
    return running;
  }
  if (calls.closeCore(running)) return nullptr;
  // Closing to the tray only hides it; it is shown again as the user left it.
  calls.bringForward(running);
  return fail(std::string(kOtherBuildStaysMessage));
}

// Launches the installed core and applies the remedy the failure allows: a file held by
// another program is tried again shortly; a core file that fails its digest is written afresh;
// only a core that started and ended early can have been stopped by its stored run state, so
// only then is the configuration repaired.
Launched launchMending(const StartCalls& calls, const std::filesystem::path& corePath, const EmbeddedCore& core,
                       const FileHasher& sha256) {
  Launched launched = calls.launch(corePath);
  for (int i = 0; i < kBusyLaunchRetries && !launched && launched.error().kind == LaunchFailure::FileBusy; ++i) {
    calls.pause(kBusyLaunchPause);
    launched = calls.launch(corePath);
  }
  if (launched) return launched;
  const LaunchFailure kind = launched.error().kind;
  if (kind != LaunchFailure::NotStarted && kind != LaunchFailure::EndedEarly) return launched;
  if (restoreInstalledCore(corePath, core, sha256)) {
    launched = calls.launch(corePath);
    if (launched || launched.error().kind != LaunchFailure::EndedEarly) return launched;
  }
  if (launched.error().kind != LaunchFailure::EndedEarly) return launched;
  const ConfigRepair repair = recoverCoreConfig();
  if (!repair.repaired) return launched;
  const Launched again = calls.launch(corePath);
  if (again || again.error().kind == LaunchFailure::AnotherCoreRuns) return again;
  return std::unexpected(LaunchError(
      LaunchFailure::EndedEarly, Error(strf("%s；清理运行状态后重试仍失败（原配置已备份：%s）",
                                            launched.error().message().c_str(), utf8Of(repair.backup).c_str()))));
}

}  // namespace

LaunchError endedBeforeWindow(uint32_t exitStatus) {
  if (exitStatus == kCoreAlreadyRunningExit)
    return LaunchError(LaunchFailure::AnotherCoreRuns, wrapError("核心启动阶段退出", Error("另一个核心已在运行")));
  const Error cause = exitStatus == 0 ? Error("核心进程在窗口建立前退出") : Error(strf("exit code %u", exitStatus));
  return LaunchError(LaunchFailure::EndedEarly, wrapError("核心启动阶段退出", cause));
}

Result<void*> startOrAttachCore(const StartCalls& calls, const EmbeddedCore& core, const FileHasher& sha256) {
  if (void* running = calls.findCore()) {
    const auto taken = takeOver(calls, running);
    if (!taken || *taken) return taken;
  }
  normalizeVersionOverride();
  const auto corePath = ensureCoreAndIcon(core, sha256);
  if (!corePath) return std::unexpected(corePath.error());
  Launched launched = launchMending(calls, *corePath, core, sha256);
  if (!launched && launched.error().kind == LaunchFailure::AnotherCoreRuns) {
    // A core started at the same moment won; it is used like one found running.
    void* winner = calls.waitForCore();
    if (!winner) return std::unexpected(Error(launched.error()));
    const auto taken = takeOver(calls, winner);
    if (!taken || *taken) return taken;
    launched = launchMending(calls, *corePath, core, sha256);
  }
  if (!launched) return std::unexpected(Error(launched.error()));
  return *launched;
}

}  // namespace qv
