// The host's command line on Windows: `--help`, `--uninstall` and argument errors are handled here
// before anything starts, and a countdown command goes to the host that runs already; without
// arguments, or with a command and no host running, the host starts as usual.
#pragma once

#include <optional>

#include "host/setup/arguments.h"

namespace qv {

// Does what the command line tail asks for and gives the process's exit code, or nothing when
// the host is to start; then `command` holds a countdown command for it to carry out.
std::optional<int> runSetupCommand(const wchar_t* tail, std::optional<CountdownCommand>& command);

// Hands the command line tail, a countdown command, to the host that runs: the exit code (0 when
// it was carried out, kExitFailed when refused), or nothing when no host runs.
std::optional<int> handToRunningHost(const wchar_t* tail);

}  // namespace qv
