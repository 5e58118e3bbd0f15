// Finding the core's main window and starting the installed core.
#pragma once

#include <windows.h>

#include <filesystem>

#include "common/error.h"

namespace qv {

// The first top-level core window of any process, or nullptr.
HWND findCoreWindow();

// Whether a process of a core program runs, by its program's name; true as well when the
// processes cannot be listed. Asked before findCoreWindow at start: the first window call of a
// process costs the time of a whole process start under some systems, and it is spent after the
// core's launch when no core runs.
bool coreProcessRunning();

// The core main window that belongs to process `pid`, or nullptr.
HWND findCoreWindowForPID(DWORD pid);

// Starts the core at `corePath` (its quoted path as the only argument, its folder as working
// directory) and waits up to 5 s for that process's window. A core that neither shows a window
// nor ends in that time is left running.
Result<HWND> launchCore(const std::filesystem::path& corePath);

}  // namespace qv
