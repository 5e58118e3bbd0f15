// The host's user interface around the running core.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/error.h"

namespace qv {

// Runs the host's interface for the core window `core` until that window is gone. `sharedRva`
// is the image-relative address of the shared record in the core build the host carries.
Status runUI(HWND core, uint64_t sharedRva);

}  // namespace qv
