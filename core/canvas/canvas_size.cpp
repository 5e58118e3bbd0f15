#include "core/canvas/canvas_size.h"

#include <algorithm>
#include <cmath>

#include "core/canvas/font_table.h"
#include "draw/dpi.h"

namespace qv {

Rect firstWindowRect(int32_t dpi, Rect work, Rect frame) {
  const int32_t outerW = scaleForDpi(normalW, dpi) + frame.width(), outerH = scaleForDpi(normalH, dpi) + frame.height();
  // A screen smaller than the scaled window would otherwise hide its title bar.
  const int32_t w = std::min(outerW, std::max(work.width(), 0));
  const int32_t h = std::min(outerH, std::max(work.height(), 0));
  const int32_t x = work.Left + (work.width() - w) / 2, y = work.Top + (work.height() - h) / 2;
  return {x, y, x + w, y + h};
}

EditorPlacement editorPlacement(Rect logicalBox, int32_t w, int32_t h, CanvasSize canvas) {
  // Inside the drawn box, never smaller than a usable field, in logical units.
  constexpr int32_t kInsetX = 8, kInsetY = 7, kMinW = 30, kMinH = 24;
  const double s = layoutMetrics(w, h, canvas).s;
  const auto px = [s](int32_t v) { return int32_t(std::lround(v * s)); };
  const Rect p = logicalToClient(logicalBox, w, h, canvas);
  const int32_t left = p.Left + px(kInsetX), top = p.Top + px(kInsetY);
  const int32_t bw = std::max(px(kMinW), p.width() - 2 * px(kInsetX));
  const int32_t bh = std::max(px(kMinH), p.height() - 2 * px(kInsetY));
  return {{left, top, left + bw, top + bh}, px(fontStyle(FontId::Input).size)};
}

}  // namespace qv
