// The host's start on Windows: one host per logon session, the platform calls of the start, and
// the report of a failed start.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "common/error.h"
#include "host/provision/install.h"
#include "host/provision/start.h"

namespace qv {

inline constexpr wchar_t kInstanceMarkerName[] = L"Local\\Quorvell1400_DeadlinePlanner_Stable_1_4_00";

// Whether a host holds the single-instance marker (it runs, or is still starting).
bool hostRunning();

// Polls `done` every `pause` until it holds (true) or `limit` has passed (false).
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds pause);

// Takes the single-instance marker. Gives its handle (closing it ends the marker), or nullptr
// when another host holds it and its widget, else its core window, has been brought forward
// onto a screen instead.
Result<HANDLE> acquireInstanceMarker();

// The start's calls on this system. A running core counts as the build with `coreDigest` when
// the file at its program's path has that SHA-256. Windows lets no one overwrite a running
// program's file, but it can be renamed and another put in its place: the digest tells the
// build that runs unless that was done.
StartCalls win32StartCalls(std::string_view coreDigest, FileHasher sha256);

// The number of a message registered under `name`, the same in every process of the session.
UINT registeredMessage(std::string_view name);

// Every message box of the host: its caption, an OK button and `style` (the icon, and whether it
// comes to the foreground); returns when the user closes it.
void showHostBox(HWND owner, std::string_view text, UINT style);

// Writes the error log and shows the start-up error box; returns when the user closes it.
void showStartupError(std::string_view message);

}  // namespace qv
