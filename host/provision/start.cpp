#include "host/provision/start.h"

#include "common/files.h"
#include "contract/names.h"
#include "host/provision/config_repair.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Launched = std::expected<void*, LaunchError>;

// What meeting a running core leaves to do.
struct Meeting {
  enum class Next { Attach, StartCarried } next;
  void* window = nullptr;  // the core to attach to
};

// A running core of this build is used as it is. One of another build would take this build's
// writes at the wrong places, so it is closed and the carried core started in its place. A core
// that holds the marker and shows no window, or whose window does not answer, would block every
// later start: the installed core's is ended (its saves are atomic, so its file is whole), once
// it has had the stuck bound; one younger may still be starting and is met again when it has.
Result<Meeting> meetRunningCore(const StartCalls& calls, void* window) {
  for (int round = 0;; ++round) {
    if (window && calls.answers(window)) {
      if (calls.runsThisBuild(window)) {
        calls.bringForward(window);
        return Meeting{Meeting::Next::Attach, window};
      }
      if (const Status closed = calls.closeCore(window); !closed) return std::unexpected(closed.error());
      return Meeting{Meeting::Next::StartCarried};
    }
    const Result<StuckCoreOutcome> outcome = endCoreThatStopped(calls, window);
    if (!outcome) return std::unexpected(outcome.error());
    if (outcome->kind != StuckCoreOutcome::Kind::Starting || round == kStartingCoreRounds)
      return Meeting{Meeting::Next::StartCarried};
    calls.pause(outcome->wait);
    window = calls.waitForCore();
  }
}

// The failure to report after remedies were tried: the first launch's names the cause, unless a
// later launch lost to another core, which the caller handles.
Launched firstFailure(const Launched& first, Launched latest) {
  if (latest || latest.error().kind == LaunchFailure::AnotherCoreRuns) return latest;
  return first;
}

// Launches the installed core and applies the remedy the failure allows: a file held by
// another program is tried again shortly; a core file that fails its digest is written afresh;
// only a core that started and ended early can have been stopped by its stored run state, so
// only then is the configuration repaired.
Launched launchMending(const StartCalls& calls, const fs::path& corePath, const EmbeddedCore& core,
                       const FileHasher& sha256) {
  Launched launched = calls.launch(corePath);
  for (int i = 0; i < kBusyLaunchRetries && !launched && launched.error().kind == LaunchFailure::FileBusy; ++i) {
    calls.pause(kBusyLaunchPause);
    launched = calls.launch(corePath);
  }
  if (launched) return launched;
  const Launched first = launched;
  const LaunchFailure kind = first.error().kind;
  if (kind != LaunchFailure::NotStarted && kind != LaunchFailure::EndedEarly) return first;
  if (restoreInstalledCore(corePath, core, sha256)) {
    launched = calls.launch(corePath);
    if (launched || launched.error().kind != LaunchFailure::EndedEarly) return firstFailure(first, std::move(launched));
  }
  if (launched.error().kind != LaunchFailure::EndedEarly) return first;
  const ConfigRepair repair = recoverCoreConfig();
  if (!repair.repaired) return first;
  const Launched again = calls.launch(corePath);
  if (again || again.error().kind == LaunchFailure::AnotherCoreRuns) return again;
  return std::unexpected(LaunchError(
      LaunchFailure::EndedEarly, Error(strf("%s；清理运行状态后重试仍失败（原配置已备份：%s）",
                                            first.error().message().c_str(), utf8Of(repair.backup).c_str()))));
}

}  // namespace

Result<StuckCoreOutcome> endCoreThatStopped(const StartCalls& calls, void* window) {
  Result<StuckCoreOutcome> outcome = calls.endStuckCore(window, {installedCorePath(), previousCorePath()});
  if (outcome && outcome->kind == StuckCoreOutcome::Kind::Ended) calls.log(kStuckCoreEndedMessage);
  return outcome;
}

LaunchError endedBeforeWindow(uint32_t exitStatus) {
  if (exitStatus == kCoreAlreadyRunningExit)
    return LaunchError(LaunchFailure::AnotherCoreRuns, wrapError("核心启动阶段退出", Error("另一个核心已在运行")));
  const Error cause = exitStatus == 0 ? Error("核心进程在窗口建立前退出") : Error(strf("exit code %u", exitStatus));
  return LaunchError(LaunchFailure::EndedEarly, wrapError("核心启动阶段退出", cause));
}

Result<void*> startOrAttachCore(const StartCalls& calls, const EmbeddedCore& core, const FileHasher& sha256) {
  if (calls.coreRunning()) {
    const auto met = meetRunningCore(calls, calls.waitForCore());
    if (!met) return std::unexpected(met.error());
    if (met->next == Meeting::Next::Attach) return met->window;
  }
  normalizeVersionOverride();
  const auto corePath = ensureCoreAndIcon(core, sha256);
  if (!corePath) return std::unexpected(corePath.error());
  // Also on every later start: an update that renamed the previous core left the value behind.
  calls.repointAutostart(previousCorePath(), *corePath);
  Launched launched = launchMending(calls, *corePath, core, sha256);
  if (!launched && launched.error().kind == LaunchFailure::AnotherCoreRuns) {
    // A core started at the same moment won, or one of an earlier release (which holds no
    // marker) runs: it is met like one found running.
    const auto met = meetRunningCore(calls, calls.waitForCore());
    if (!met) return std::unexpected(met.error());
    if (met->next == Meeting::Next::Attach) return met->window;
    launched = launchMending(calls, *corePath, core, sha256);
  }
  if (!launched) return std::unexpected(Error(launched.error()));
  return *launched;
}

}  // namespace qv
