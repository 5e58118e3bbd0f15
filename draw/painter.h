// The drawing seam: screens and widgets draw only through this interface, in logical units.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/canvas/basics.h"
#include "core/canvas/fonts.h"

namespace qv {

// Text layout flags, the platform's values.
namespace textflags {
inline constexpr uint32_t kLeft = 0, kCenter = 1, kRight = 2, kVCenter = 4, kSingleLine = 32, kEndEllipsis = 32768;
inline constexpr uint32_t kLineTop = 32;             // single line, left, top
inline constexpr uint32_t kLineCenterTop = 33;       // single line, centred horizontally, top
inline constexpr uint32_t kLineRightTop = 34;        // single line, right, top
inline constexpr uint32_t kLineLeftMiddle = 36;      // single line, left, centred vertically
inline constexpr uint32_t kLineCentered = 37;        // single line, centred both ways
inline constexpr uint32_t kLineTopEllipsis = 32800;  // single line, left, top, end ellipsis
inline constexpr uint32_t kLineMiddleEllipsis = 32804;
}  // namespace textflags

// Icon glyphs by their private-use code point.
enum class Glyph : char32_t {
  Gear = 0xE713,
  Pin = 0xE718,
  Compact = 0xE8C8,
  Dot = 0xE91F,            // theme dot, and its ring in a larger size
  FullscreenDot = 0xECCC,  // theme dot of the fullscreen view
  Knob = 0xEA3B,           // hour-track knob and colour swatches
};

class Painter {
 public:
  virtual ~Painter() = default;
  // Rounded rectangle filled and outlined with a 1-wide pen; rad is the corner ellipse's size.
  virtual void fillRound(Rect r, Color fill, Color border, int32_t rad) = 0;
  // UTF-8 text laid out in r with the platform's text flags; transparent background.
  virtual void drawText(std::string_view text, Rect r, FontId font, Color color, uint32_t flags) = 0;
  virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) = 0;
  // Circle of radius rad filled and outlined with a 1-wide pen.
  virtual void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) = 0;
  // Flat fill without outline (the colour picker's cells and bands).
  virtual void fillCell(Rect r, Color color) = 0;
  // An icon glyph centred in box; drawn as vector shapes when its font is not installed.
  virtual void drawGlyph(Glyph g, FontId font, Rect box, Color color) = 0;
};

}  // namespace qv
