// The core's two canvases: the normal window and the wider fullscreen view.
#pragma once

#include <cstdint>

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

}  // namespace qv
