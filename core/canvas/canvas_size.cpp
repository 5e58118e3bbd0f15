#include "core/canvas/canvas_size.h"

#include <algorithm>

#include "draw/dpi.h"

namespace qv {

Rect firstWindowRect(int32_t dpi, Rect work) {
  // A screen smaller than the scaled window would otherwise hide its title bar.
  const int32_t w = std::min(scaleForDpi(kFirstOuterW, dpi), std::max(work.width(), 0));
  const int32_t h = std::min(scaleForDpi(kFirstOuterH, dpi), std::max(work.height(), 0));
  const int32_t x = work.Left + (work.width() - w) / 2, y = work.Top + (work.height() - h) / 2;
  return {x, y, x + w, y + h};
}

}  // namespace qv
