// The host's user interface around the running core.
#pragma once

#include <windows.h>

#include "common/error.h"

namespace qv {

// Runs the host's interface for the core window `core` until that window is gone.
Status runUI(HWND core);

}  // namespace qv
