// The host's start: a running core of this build is used, one of another build is replaced, and
// otherwise the core is installed and launched, with the remedy each kind of failed launch allows.
// The platform calls sit behind StartCalls, so the order of the steps is portable.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "host/provision/embedded.h"
#include "host/provision/install.h"

namespace qv {

// Why a launch gave no window; what may be tried next depends on it.
enum class LaunchFailure {
  NotStarted,       // the program could not be started
  FileBusy,         // it could not be started because another program holds its file
  EndedEarly,       // it started and ended before showing its window
  AnotherCoreRuns,  // it found a core running in the session, brought that forward and ended
  TimedOut,         // no window in time; the process is left running
};

struct LaunchError : Error {
  LaunchError(LaunchFailure kind, Error error) : Error(std::move(error)), kind(kind) {}
  LaunchFailure kind;
};

// The launch error of a core process that ended with `exitStatus` before showing its window.
LaunchError endedBeforeWindow(uint32_t exitStatus);

// What the remedy for a core that holds the instance marker without an answering window did.
struct StuckCoreOutcome {
  enum class Kind {
    Ended,     // a stuck core was ended
    NoneLeft,  // no core holds the marker any more
    Starting,  // a core too young to count as stuck was left to start, or one closing to end;
               // `wait` gives it the bound, or a while to end
  } kind = Kind::NoneLeft;
  std::chrono::milliseconds wait{0};
};

// Window handles are the platform's, passed through as they are.
struct StartCalls {
  // Whether a core holds the instance marker. Only then is a core window looked for before the
  // launch: looking loads the window library, which costs about as much as starting a small
  // program. A core of an earlier release holds no marker; the launched core meets its window
  // and ends as a second core would, which the start then handles.
  std::function<bool()> coreRunning;
  // A core main window of any process in the session, waiting a few seconds at most for one to
  // appear; null when none does.
  std::function<void*()> waitForCore;
  // The window's thread handles messages: not hung by the system's measure, and answering
  // within a few seconds.
  std::function<bool(void* window)> answers;
  // The window's process runs exactly the core build this host carries.
  std::function<bool(void* window)> runsThisBuild;
  // Asks the window's core to close, which saves its countdown first; one that only hides (to
  // the notification area) has saved and is ended. An error says why it still runs.
  std::function<Status(void* window)> closeCore;
  // Ends a core that holds the instance marker and shows no answering window (`window`, or
  // null when it shows none), when it runs one of the installed core's program files in this
  // session and has had the stuck bound; a younger one is left to start. Names the program that
  // holds the marker otherwise, and ends nothing.
  std::function<Result<StuckCoreOutcome>(void* window, const std::vector<std::filesystem::path>& installedCores)>
      endStuckCore;
  // Shows the window, brings it into a work area when no monitor shows it, and forward.
  std::function<void(void* window)> bringForward;
  // Starts the core at the path and waits for that process's window.
  std::function<std::expected<void*, LaunchError>(const std::filesystem::path& corePath)> launch;
  // Points the core's autostart value at `to` when it starts `from`.
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> repointAutostart;
  std::function<void(std::chrono::milliseconds)> pause;
  // Records what the start did that the user did not ask for.
  std::function<void(std::string_view)> log;
};

// The log line when a core that did not answer was ended.
inline constexpr std::string_view kStuckCoreEndedMessage = "核心没有响应，已结束它并重新启动";

// How many times a core that may still be starting is given time and met again before the start
// goes on without it (the launched core then meets it).
inline constexpr int kStartingCoreRounds = 2;

// How often, and how far apart, a launch refused because another program holds the core's file
// is tried again.
inline constexpr int kBusyLaunchRetries = 50;
inline constexpr std::chrono::milliseconds kBusyLaunchPause{100};

// The remedy for a core that stopped answering: the installed core's process is ended (and the
// log says so) once it has had the stuck bound; another program's is named in the error.
Result<StuckCoreOutcome> endCoreThatStopped(const StartCalls& calls, void* window);

// The core window the host attaches to, or the error to report.
Result<void*> startOrAttachCore(const StartCalls& calls, const EmbeddedCore& core, const FileHasher& sha256);

}  // namespace qv
