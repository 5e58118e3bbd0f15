// The host's start on Windows: one host per logon session, the platform calls of the start, and
// the report of a failed start.
#pragma once

#include <windows.h>

#include <string_view>

#include "common/error.h"
#include "host/provision/install.h"
#include "host/provision/start.h"

namespace qv {

inline constexpr wchar_t kInstanceMarkerName[] = L"Local\\Quorvell1400_DeadlinePlanner_Stable_1_4_00";

// Takes the single-instance marker. Gives its handle (closing it ends the marker), or nullptr
// when another host holds it and its widget, else its core window, has been brought forward
// onto a screen instead.
Result<HANDLE> acquireInstanceMarker();

// The start's calls on this system. A running core counts as the build with `coreDigest` when
// its program file (which Windows does not let anyone replace while it runs) has that SHA-256.
StartCalls win32StartCalls(std::string_view coreDigest, FileHasher sha256);

// Writes the error log and shows the start-up error box; returns when the user closes it.
void showStartupError(std::string_view message);

}  // namespace qv
