// The fixed logical canvas and its uniform, centred mapping onto the client area.
#pragma once

#include <cstdint>

#include "core/canvas/basics.h"

namespace qv {

inline constexpr int32_t normalW = 1160;
inline constexpr int32_t normalH = 900;
inline constexpr int32_t wideW = 1600;
inline constexpr int32_t wideH = 900;

struct LogicalSize {
  int32_t w, h;
};
// The fullscreen view draws on the wide canvas, the normal window on the normal one.
LogicalSize logicalSize(bool fullscreen);

struct LayoutMetrics {
  int32_t ox = 0, oy = 0;  // device position of the canvas's top-left corner
  int32_t vw = 0, vh = 0;  // device size of the canvas
  double s = 1.0;          // device pixels per logical unit, never below 0.65
};
LayoutMetrics layoutMetrics(int32_t w, int32_t h, bool fullscreen);

// The signed 16-bit halves of a mouse message's packed position.
Point unpackPointParam(int64_t lParam);

// A client pixel to logical units for a client of w x h (truncating toward zero).
Point clientToLogical(Point client, int32_t w, int32_t h, bool fullscreen);

// A logical rectangle to client pixels for a client of w x h.
Rect logicalToClient(Rect r, int32_t w, int32_t h, bool fullscreen);

}  // namespace qv
