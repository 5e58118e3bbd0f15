// A painter that records every call, for tests that check geometry, colours and texts.
#pragma once

#include <string>
#include <vector>

#include "draw/painter.h"

namespace qv {

struct DrawCall {
  enum class Kind { Round, Text, Line, Circle, Cell, GlyphIcon };
  Kind kind = Kind::Round;
  // Round, Text, Cell, GlyphIcon: the rectangle. Line: (x1, y1, x2, y2). Circle: (cx, cy, rad, 0).
  Rect r;
  Color color = 0;   // fill (Round, Circle, Cell) or text, line and glyph colour
  Color border = 0;  // Round, Circle
  int32_t size = 0;  // Round: rad; Line: width
  std::string text{};  // Text
  FontIndex font{};
  uint32_t flags = 0;
  GlyphCode glyph{};
  friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

class RecordingPainter final : public Painter {
 public:
  std::vector<DrawCall> calls;

  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
  void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override;
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override;
  void fillCell(Rect r, Color color) override;
  void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) override;
};

}  // namespace qv
