// The settings page's switches, its "open save location" button, and the command lines of
// the autostart registry changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValueName = "QuorvellFinal";

// Sets one switch ("mintray", "closetray", "showclock", "keepawake", "autostart",
// "autotheme"); an unknown key changes nothing. Stores and repaints.
void setSettingBool(std::string_view key, bool v);

// Opens the folder of countdown.json in the file manager.
void openConfigDir();

// The registry tool's arguments that add (v) or delete the autostart value. The program path
// goes into the value wrapped in double quotes: unquoted, a path with spaces in a Run value
// can start a different program.
std::vector<std::string> autoStartArguments(bool v, std::string_view programPath);

// One argument quoted so that the standard Windows argument parsing gives it back unchanged.
std::string quoteWindowsArg(std::string_view arg);
// The program and its arguments as one command line, each quoted.
std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args);

}  // namespace qv
