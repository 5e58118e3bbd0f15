// A fixed logical canvas of any size and its uniform, centred mapping onto a client area.
#pragma once

#include <cstdint>

#include "draw/basics.h"

namespace qv {

// The canvas in logical units.
struct CanvasSize {
  int32_t w, h;
};

// The core's two canvases: the normal window and the wider fullscreen view. The host maps the
// regions the core publishes with them too, so both programs read them from here.
inline constexpr int32_t normalW = 1160;
inline constexpr int32_t normalH = 900;
inline constexpr int32_t wideW = 1600;
inline constexpr int32_t wideH = 900;

// The fullscreen view draws on the wide canvas, the normal window on the normal one.
constexpr CanvasSize logicalSize(bool fullscreen) {
  return fullscreen ? CanvasSize{wideW, wideH} : CanvasSize{normalW, normalH};
}

struct LayoutMetrics {
  int32_t ox = 0, oy = 0;  // device position of the canvas's top-left corner
  int32_t vw = 0, vh = 0;  // device size of the canvas
  double s = 1.0;          // device pixels per logical unit, never below 0.65
};
// Device pixels per logical unit for the whole canvas to fit a client of w x h, never below 0.65.
double fitScale(double w, double h, CanvasSize canvas);

// The canvas scaled to fit a client of w x h device pixels, centred.
LayoutMetrics layoutMetrics(int32_t w, int32_t h, CanvasSize canvas);

// The signed 16-bit halves of a mouse message's packed position.
Point unpackPointParam(int64_t lParam);

// A client pixel to logical units for a client of w x h (truncating toward zero).
Point clientToLogical(Point client, int32_t w, int32_t h, CanvasSize canvas);

// A logical rectangle to client pixels for a client of w x h.
Rect logicalToClient(Rect r, int32_t w, int32_t h, CanvasSize canvas);

// The client pixels that drawing inside the logical r can touch, rounded outward with a pixel to
// spare, since the platform rounds the mapping to the nearest pixel.
Rect clientCover(Rect r, int32_t w, int32_t h, CanvasSize canvas);
// The logical rectangle whose drawing can touch the client pixels c, rounded outward the same way.
Rect logicalCover(Rect c, int32_t w, int32_t h, CanvasSize canvas);

}  // namespace qv
