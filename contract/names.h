// Names both programs must agree on: the core's window class and where each keeps its files.
#pragma once

#include <string_view>

namespace qv {

// The class of the core's one main window; the host finds the core by it.
inline constexpr std::string_view kCoreWindowClass = "QuorvellCanvasV112";
inline constexpr wchar_t kCoreWindowClassW[] = L"QuorvellCanvasV112";

// The core's configuration: APPDATA \ kCoreDataFolder \ kCoreConfigFile.
inline constexpr std::string_view kCoreDataFolder = "QuorvellFinal";
inline constexpr std::string_view kCoreConfigFile = "countdown.json";

// The host's local data folder under LOCALAPPDATA: the installed core, its side files, the
// add-on settings and the start-up error log.
inline constexpr std::string_view kHostDataFolder = "Quorvell";

}  // namespace qv
