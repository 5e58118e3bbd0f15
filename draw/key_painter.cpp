#include "draw/key_painter.h"

#include <algorithm>
#include <type_traits>

namespace qv {

template <class... T>
void KeyPainter::put(char kind, const T&... values) {
  static_assert((std::is_trivially_copyable_v<T> && ...));
  key.push_back(kind);
  (key.append(reinterpret_cast<const char*>(&values), sizeof(T)), ...);
}

void KeyPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) {
  put('R', r, fill, border, rad);
  colors_.insert(colors_.end(), {fill, border});
}

void KeyPainter::drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) {
  // The length first, so that no text runs into the call after it.
  put('T', r, font, color, flags, text.size());
  key.append(text);
  colors_.push_back(color);
}

void KeyPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) {
  put('L', x1, y1, x2, y2, color, width);
  colors_.push_back(color);
}

void KeyPainter::drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) {
  put('C', cx, cy, rad, fill, border);
  colors_.insert(colors_.end(), {fill, border});
}

void KeyPainter::fillCell(Rect r, Color color) {
  put('F', r, color);
  colors_.push_back(color);
}

void KeyPainter::drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) {
  put('G', g, font, box, color);
  colors_.push_back(color);
}

Color KeyPainter::trialColor() const {
  const Channels c = crRGB(colors_.empty() ? 0 : colors_.front());
  const auto far = [](uint8_t v) { return uint8_t(v < 128 ? 255 : 0); };
  const Color farthest = rgb(far(c.r), far(c.g), far(c.b));
  // Stepping away from the farthest colour meets an unused one within as many steps as there
  // are colours.
  for (Color step = 0;; ++step) {
    const Color candidate = farthest ^ step;
    if (std::find(colors_.begin(), colors_.end(), candidate) == colors_.end()) return candidate;
  }
}

}  // namespace qv
