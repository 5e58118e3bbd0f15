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

// Window handles are the platform's, passed through as they are.
struct StartCalls {
  // A core main window of any process in the session, or null.
  std::function<void*()> findCore;
  // Waits a few seconds at most for a core main window to appear; null when none does.
  std::function<void*()> waitForCore;
  // The window's process runs exactly the core build this host carries.
  std::function<bool(void* window)> runsThisBuild;
  // Asks the window's core to close (it saves first) and waits up to 5 s for its process to end.
  std::function<bool(void* window)> closeCore;
  // Shows the window, brings it into a work area when no monitor shows it, and forward.
  std::function<void(void* window)> bringForward;
  // Starts the core at the path and waits for that process's window.
  std::function<std::expected<void*, LaunchError>(const std::filesystem::path& corePath)> launch;
  std::function<void(std::chrono::milliseconds)> pause;
};

// The report when a running core of another build did not close when asked.
inline constexpr std::string_view kOtherBuildStaysMessage =
    "另一版本的 Quorvell 核心正在运行且未能关闭，请从它的托盘图标菜单选择“退出”后再启动";

// How often, and how far apart, a launch refused because another program holds the core's file
// is tried again.
inline constexpr int kBusyLaunchRetries = 50;
inline constexpr std::chrono::milliseconds kBusyLaunchPause{100};

// The core window the host attaches to, or the error to report.
Result<void*> startOrAttachCore(const StartCalls& calls, const EmbeddedCore& core, const FileHasher& sha256);

}  // namespace qv
