// Names both programs must agree on: the core's window class and where each keeps its files.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qv {

// The class of the core's one main window; the host finds the core by it.
inline constexpr char kCoreWindowClass[] = "QuorvellCanvasV112";

// An ASCII name for the wide-character window functions, terminator included.
template <size_t N>
constexpr std::array<wchar_t, N> widenAscii(const char (&s)[N]) {
  std::array<wchar_t, N> w{};
  for (size_t i = 0; i < N; ++i) w[i] = wchar_t(s[i]);
  return w;
}
inline constexpr std::array kCoreWindowClassWide = widenAscii(kCoreWindowClass);
inline constexpr const wchar_t* kCoreWindowClassW = kCoreWindowClassWide.data();

// The core's configuration: APPDATA \ kCoreDataFolder \ kCoreConfigFile.
inline constexpr std::string_view kCoreDataFolder = "QuorvellFinal";
inline constexpr std::string_view kCoreConfigFile = "countdown.json";

// The core's autostart value, read by the host's removal: kRunValueName under kRunKey (the
// form the registry tool takes), which is kRunSubKey of HKEY_CURRENT_USER.
inline constexpr std::string_view kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunSubKey = kRunKey.substr(std::string_view("HKCU\\").size());
inline constexpr std::string_view kRunValueName = "QuorvellFinal";

// The host's local data folder under LOCALAPPDATA: the installed core, its side files, the
// add-on settings and the start-up error log.
inline constexpr std::string_view kHostDataFolder = "Quorvell";

}  // namespace qv
