// The Windows side of the system switches: the autostart registry command and the file
// manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"

namespace qv {

// Full path of the running program file; empty when it cannot be read.
std::wstring programPath();
// The registry tool in the system folder, never looked up through the search path.
std::wstring registryToolPath();

// Runs the registry tool with the arguments, without a console window, and waits for it: its
// exit code, or an error when it could not be started.
Result<uint32_t> runRegistryTool(const std::vector<std::string>& args);

void openFolderInShell(const std::string& utf8Path);

// Whether a host runs beside this core (its controller window exists).
bool hostRuns();
// Lets the running host's process take the foreground (nothing when no host runs); it works only
// while this process has the foreground, as it has right after the user's input.
void allowHostForeground();

}  // namespace qv
