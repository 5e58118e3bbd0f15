// Where the core's logical canvas lands on the X screen, and its colours as screenshots read them.
#pragma once

#include "core/canvas/canvas_size.h"
#include "draw/basics.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {

// Windows colours are 0x00BBGGRR; screenshots read 0xRRGGBB.
inline uint32_t screenRgb(Color c) {
  const Channels ch = crRGB(c);
  return uint32_t(ch.r) << 16 | uint32_t(ch.g) << 8 | ch.b;
}

// The screen pixel of a logical point of the window's canvas.
inline Point logicalToScreen(const WindowInfo& w, Point logical, bool fullscreen = false) {
  const Rect r = logicalToClient({logical.X, logical.Y, logical.X + 1, logical.Y + 1}, w.clientW, w.clientH,
                                 logicalSize(fullscreen));
  return {w.originX + r.Left, w.originY + r.Top};
}

}  // namespace qv::e2e
