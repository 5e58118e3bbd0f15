// Finding the core's main window and starting the installed core.
#pragma once

#include <windows.h>

#include <filesystem>

#include "common/error.h"
#include "host/provision/start.h"

namespace qv {

// The first top-level core window of any process, or nullptr.
HWND findCoreWindow();

// Whether a core runs, by the instance marker it holds; true as well when that cannot be told.
// Asked before findCoreWindow at start: the host loads the window library on its first window
// call, which costs about as much as starting a small program, and when no core runs that is
// spent after the core's launch.
bool coreRunning();

// The core main window that belongs to process `pid`, or nullptr.
HWND findCoreWindowForPID(DWORD pid);

// Asks the core that owns `core` to close: it saves its countdown on WM_CLOSE and ends, or
// hides in the notification area when the user chose that and is then ended. An error says
// why it still runs.
Status closeCoreWindow(HWND core);

// Starts the core at `corePath` (its quoted path as the only argument, its folder as working
// directory) and waits up to 5 s for that process's window. A core that neither shows a window
// nor ends in that time is left running. The error tells which kind of failure it was.
std::expected<HWND, LaunchError> launchCore(const std::filesystem::path& corePath);

}  // namespace qv
