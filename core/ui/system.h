// The settings page's switches, its "open save location" button, and the command lines of
// the autostart registry changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "contract/names.h"

namespace qv {

// Sets one switch ("mintray", "closetray", "showclock", "keepawake", "autostart",
// "autotheme"); an unknown key changes nothing. Stores and repaints.
void setSettingBool(std::string_view key, bool v);

// Opens the folder of countdown.json in the file manager.
void openConfigDir();

// Adds (v) or deletes the autostart value with the seam's registry tool; an error when
// the tool cannot be started or ends with an exit code other than 0.
Status setAutoStartRegistry(bool v);

// The registry changes run on one worker that applies only the newest request waiting, so quick
// toggles end in the state of the last one. At start the registry is taken to hold st.AutoStart;
// a request for what it already holds runs nothing.
void startAutoStartWorker();
// UI thread; never waits for the tool.
void requestAutoStart(bool v);
// Applies what is still waiting, then ends the worker.
void stopAutoStartWorker();
// UI thread: when the newest request failed, st.AutoStart goes back to what the registry holds,
// is stored and repainted, and the result is true (the caller shows the notice).
bool revertFailedAutoStart();

// The registry tool's arguments that add (v) or delete the autostart value. The program path
// goes into the value wrapped in double quotes: unquoted, a path with spaces in a Run value
// can start a different program.
std::vector<std::string> autoStartArguments(bool v, std::string_view programPath);

// The Windows session ends (sign-out, shutdown): an open inline edit is committed and the record
// written at once, as closing the window writes it, since the process may be ended as soon as the
// window has answered. A record the save worker could not write (a disk full a while ago) is
// then not lost. Nothing is asked of the user; a held countdown.json is not written.
Status saveAtSessionEnd();

// One argument quoted so that the standard Windows argument parsing gives it back unchanged.
std::string quoteWindowsArg(std::string_view arg);
// The program and its arguments as one command line, each quoted.
std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args);

}  // namespace qv
