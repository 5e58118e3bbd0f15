// Keeping the core window inside the work area of its monitor.
#pragma once

#include <optional>

#include "host/bridge/core_control.h"

namespace qv::host {

// Where a window at `window` goes to keep a 12-pixel margin to every edge of `work`, shrinking
// when it does not fit; nothing when it may stay as it is (already inside, not a real size, or a
// work area too small to hold 640 x 480 with the margins). The sizes are at 96 DPI and scale
// with the window's `dpi`.
std::optional<Rect> fitToWorkArea(const Rect& window, const Rect& work, int32_t dpi);

}  // namespace qv::host
