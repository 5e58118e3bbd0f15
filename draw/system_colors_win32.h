// Reading high contrast from the system.
#pragma once

#include <windows.h>

#include <optional>

#include "draw/system_colors.h"

namespace qv {

// The system colours while the user has high contrast on; none while it is off or unreadable.
std::optional<SystemColors> readHighContrast();

// Reads high contrast again into the process's record (draw/system_colors.h): at start, and on
// WM_SETTINGCHANGE and WM_SYSCOLORCHANGE. True when the record changed and every window must
// be drawn again.
bool refreshHighContrast();

}  // namespace qv
