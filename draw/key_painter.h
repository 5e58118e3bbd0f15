// A painter that writes every call it gets, with all its arguments, into one string: two runs of
// drawing code give the same key exactly when they make the same calls.
#pragma once

#include <string>
#include <vector>

#include "draw/painter.h"

namespace qv {

class KeyPainter final : public Painter {
 public:
  std::string key;

  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
  void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override;
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override;
  void fillCell(Rect r, Color color) override;
  void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) override;

  // A colour none of the calls puts down, each channel as far as can be from the first one's, so
  // that an antialiased edge of it over this colour changes every pixel it covers at all.
  Color trialColor() const;

 private:
  template <class... T>
  void put(char kind, const T&... values);
  std::vector<Color> colors_;  // in the order of the calls
};

}  // namespace qv
