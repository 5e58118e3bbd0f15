// The core's two canvases: the normal window and the wider fullscreen view.
#pragma once

#include <cstdint>

#include "draw/basics.h"
#include "draw/layout.h"

namespace qv {

inline constexpr int32_t normalW = 1160;
inline constexpr int32_t normalH = 900;
inline constexpr int32_t wideW = 1600;
inline constexpr int32_t wideH = 900;

// The fullscreen view draws on the wide canvas, the normal window on the normal one.
constexpr CanvasSize logicalSize(bool fullscreen) {
  return fullscreen ? CanvasSize{wideW, wideH} : CanvasSize{normalW, normalH};
}

// The window's outer size at 96 DPI when it opens.
inline constexpr int32_t kFirstOuterW = 1180, kFirstOuterH = 950;
// Where the window opens at `dpi`: its first size scaled, cut to what `work` (the primary work
// area) holds, centred on it (halves truncated).
Rect firstWindowRect(int32_t dpi, Rect work);

}  // namespace qv
