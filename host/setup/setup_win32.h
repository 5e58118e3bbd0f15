// The host's command line on Windows: `--help`, `--uninstall` and argument errors are handled here
// before anything starts; without arguments the host starts as usual.
#pragma once

#include <optional>

namespace qv {

// Does what the command line tail asks for and gives the process's exit code, or nothing when
// the host is to start.
std::optional<int> runSetupCommand(const wchar_t* tail);

}  // namespace qv
