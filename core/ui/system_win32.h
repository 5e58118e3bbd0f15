// The Windows side of the system switches: the autostart registry command and the file
// manager.
#pragma once

#include <string>

namespace qv {

// Full path of the running program file; empty when it cannot be read.
std::wstring programPath();
// The registry tool in the system folder, never looked up through the search path.
std::wstring registryToolPath();

// Adds (v) or deletes the autostart value with the registry tool, without a console window,
// and waits for it. The outcome is ignored.
void setAutoStartRegistry(bool v);

// Runs setAutoStartRegistry on a task of its own; joinAutoStartTasks waits for every task
// started so far (at the end of the program).
void startAutoStartTask(bool v);
void joinAutoStartTasks();

void openFolderInShell(const std::string& utf8Path);

}  // namespace qv
