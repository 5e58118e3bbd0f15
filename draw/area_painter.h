// A painter that passes on only what can touch an area, for a frame redrawn over its previous
// pixels while the target clips to the same area: the frame's code runs whole (its hit list
// stays complete), the drawing costs what the area holds.
#pragma once

#include <span>

#include "draw/painter.h"

namespace qv {

class AreaPainter final : public Painter {
 public:
  // area: rectangles in the units drawn in; they must outlive the painter.
  AreaPainter(Painter& inner, std::span<const Rect> area) : inner_(inner), area_(area) {}

  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
  void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override;
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override;
  void fillCell(Rect r, Color color) override;
  void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) override;

 private:
  // Whether a primitive within extent can touch the area.
  bool meets(Rect extent) const;

  Painter& inner_;
  std::span<const Rect> area_;
};

}  // namespace qv
