// The host's start: one host per logon session, then the core installed, started (repaired and
// started once more if need be) or attached, and every failure reported once.
#pragma once

#include <windows.h>

#include <string_view>

#include "common/error.h"
#include "host/provision/embedded.h"
#include "host/provision/install.h"

namespace qv {

inline constexpr wchar_t kInstanceMarkerName[] = L"Local\\Quorvell1400_DeadlinePlanner_Stable_1_4_00";

// Takes the single-instance marker. Gives its handle (closing it ends the marker), or nullptr
// when another host holds it and its widget, else its core window, has been brought forward
// onto a screen instead.
Result<HANDLE> acquireInstanceMarker();

// Clears a stale version override, installs the core, launches it and waits for its window;
// after a failed launch repairs the configuration and launches once more.
Result<HWND> startOrAttachCore(const EmbeddedCore& core, const FileHasher& sha256);

// A core that already runs (started at sign-in, say) is used as it is: shown, brought into a
// work area when it lies outside every monitor, and brought forward.
HWND attachRunningCore(HWND core);

// Writes the error log and shows the start-up error box; returns when the user closes it.
void showStartupError(std::string_view message);

}  // namespace qv
