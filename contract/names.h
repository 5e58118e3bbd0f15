// Names both programs must agree on: the core's window class and where each keeps its files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// The class of the host's controller window, the one window every running host has: the core
// finds the host by it to let it take the foreground for a window it opens at the user's request.
inline constexpr char kHostControllerClass[] = "Quorvell1400ControllerClean";
inline constexpr std::array kHostControllerClassWide = widenAscii(kHostControllerClass);

// What a finish offers besides its dismissal, on the host's finish card and in the core's
// notification-area menu alike: a new deadline this many minutes from now, named as shown.
struct SnoozeChoice {
  uint8_t minutes;
  std::string_view text;
};
inline constexpr SnoozeChoice kSnoozeChoices[] = {{5, "再延 5 分钟"}, {15, "再延 15 分钟"}};

// One core per logon session: the first core holds this mutex for its whole life; a core that
// finds it taken brings the running one forward and ends with kCoreAlreadyRunningExit.
inline constexpr char kCoreInstanceMarker[] = "Local\\QuorvellCore_CountdownWindow";
inline constexpr std::array kCoreInstanceMarkerWide = widenAscii(kCoreInstanceMarker);
inline constexpr const wchar_t* kCoreInstanceMarkerW = kCoreInstanceMarkerWide.data();
inline constexpr uint32_t kCoreAlreadyRunningExit = 183;
// A core that holds the marker and has run this long without an answering window is stuck: only
// then may another start end it. A copy started with it waits a shorter while and then gives up,
// so copies started together never end each other.
inline constexpr int64_t kStuckCoreAfterMs = 15'000;

// A core that holds the marker says how it is under this name followed by its process id: when its
// window last answered and whether it is closing. Another start reads it before it ends a core.
inline constexpr char kCoreLifePrefix[] = "Local\\QuorvellCore_Life.";
inline constexpr std::array kCoreLifePrefixWide = widenAscii(kCoreLifePrefix);

// A host that launches the core makes this event and waits on it: the core sets it once its
// window is shown.
inline constexpr char kCoreShownEvent[] = "Local\\QuorvellCore_WindowShown";
inline constexpr std::array kCoreShownEventWide = widenAscii(kCoreShownEvent);
inline constexpr const wchar_t* kCoreShownEventW = kCoreShownEventWide.data();

// The core's configuration: kCoreDataFolder \ kCoreConfigFile under APPDATA.
inline constexpr std::string_view kCoreDataFolder = "QuorvellFinal";
inline constexpr std::string_view kCoreConfigFile = "countdown.json";

// The core's autostart value, read by the host's removal: kRunValueName under kRunKey (the
// form the registry tool takes), which is kRunSubKey of HKEY_CURRENT_USER.
inline constexpr std::string_view kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunSubKey = kRunKey.substr(std::string_view("HKCU\\").size());
inline constexpr std::string_view kRunValueName = "QuorvellFinal";

// The folder of the core's configuration, given the value of APPDATA and the core's working
// folder: APPDATA \ QuorvellFinal, or QuorvellFinal in the working folder when APPDATA is empty.
// The host starts the core in the folder it installs it to, so it finds the same file there.
inline std::filesystem::path coreDataFolder(const std::filesystem::path& appData,
                                            const std::filesystem::path& workingFolder) {
  return (appData.empty() ? workingFolder : appData) / kCoreDataFolder;
}

// The host's local data folder under LOCALAPPDATA: the installed core, its side files, the
// add-on settings and the start-up error log.
inline constexpr std::string_view kHostDataFolder = "Quorvell";

}  // namespace qv
