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

}  // namespace qv
