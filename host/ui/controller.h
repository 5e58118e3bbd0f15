// The host's user interface around the running core.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "common/error.h"
#include "host/setup/arguments.h"

namespace qv {

// Why the host's interface ended: the core window is gone, or the core stopped answering and is
// to be replaced as a start replaces a stuck core.
enum class UiEnd : uint8_t { CoreGone, CoreStuck };

struct UiRun {
  UiEnd end = UiEnd::CoreGone;
  bool commandDone = false;  // the command of the command line was carried out (false: none)
};

// Runs the host's interface for the core window `core` until that window is gone or the core
// stopped answering. `sharedRva` is the image-relative address of the shared record in the core
// build the host carries. A command of the host's command line is carried out once the interface
// is up, and whether it was carried out is told at the end. `endStuckCore` is the start's remedy for a core that stopped answering, run from the
// watch's thread before the interface lets go of its windows.
Result<UiRun> runUI(HWND core, uint64_t sharedRva, const std::optional<CountdownCommand>& command,
                    std::function<void()> endStuckCore);

}  // namespace qv
