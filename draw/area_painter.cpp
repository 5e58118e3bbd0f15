#include "draw/area_painter.h"

#include <algorithm>

namespace qv {

namespace {
// Room around every extent for pens centred on an edge and for the mapping's rounding, so a
// primitive is left out only when it stays clearly off the area.
constexpr int32_t kSpare = 2;
}  // namespace

bool AreaPainter::meets(Rect e) const {
  return std::any_of(area_.begin(), area_.end(), [&](const Rect& a) {
    return e.Left - kSpare < a.Right && a.Left < e.Right + kSpare && e.Top - kSpare < a.Bottom &&
           a.Top < e.Bottom + kSpare;
  });
}

void AreaPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) {
  if (meets(r)) inner_.fillRound(r, fill, border, rad);
}

void AreaPainter::drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) {
  if ((flags & textflags::kNoClip) || meets(r)) inner_.drawText(text, r, font, color, flags);
}

void AreaPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) {
  const int32_t half = width / 2 + 1;
  const Rect extent{std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half,
                    std::max(y1, y2) + half};
  if (meets(extent)) inner_.drawLine(x1, y1, x2, y2, color, width);
}

void AreaPainter::drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) {
  if (meets({cx - rad, cy - rad, cx + rad, cy + rad})) inner_.drawCircle(cx, cy, rad, fill, border);
}

void AreaPainter::fillCell(Rect r, Color color) {
  if (meets(r)) inner_.fillCell(r, color);
}

// An icon glyph stays inside its box, as a text does.
void AreaPainter::drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) {
  if (meets(box)) inner_.drawGlyph(g, font, box, color);
}

}  // namespace qv
