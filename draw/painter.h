// The drawing seam: screens and windows draw only through this interface, so the same drawing
// code runs against GDI and against the recording painter of the tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "draw/basics.h"

namespace qv {

// Text layout flags, the platform's values.
namespace textflags {
inline constexpr uint32_t kLeft = 0, kCenter = 1, kRight = 2, kVCenter = 4, kSingleLine = 32, kEndEllipsis = 32768;
// Without it a text is clipped to its rectangle.
inline constexpr uint32_t kNoClip = 256;
inline constexpr uint32_t kLineTop = 32;             // single line, left, top
inline constexpr uint32_t kLineCenterTop = 33;       // single line, centred horizontally, top
inline constexpr uint32_t kLineRightTop = 34;        // single line, right, top
inline constexpr uint32_t kLineLeftMiddle = 36;      // single line, left, centred vertically
inline constexpr uint32_t kLineCentered = 37;        // single line, centred both ways
inline constexpr uint32_t kLineTopEllipsis = 32800;  // single line, left, top, end ellipsis
inline constexpr uint32_t kLineMiddleEllipsis = 32804;
}  // namespace textflags

// A font by its place in the table the painter draws with. Each program names its fonts with an
// enumeration of its own, which converts implicitly.
struct FontIndex {
  uint8_t value = 0;
  constexpr FontIndex() = default;
  template <class E>
    requires std::is_enum_v<E>
  constexpr FontIndex(E e) : value(uint8_t(e)) {}
  friend bool operator==(FontIndex, FontIndex) = default;
};

// An icon glyph by its code point in an icon font; programs name theirs with an enumeration.
struct GlyphCode {
  char32_t value = 0;
  constexpr GlyphCode() = default;
  template <class E>
    requires std::is_enum_v<E>
  constexpr GlyphCode(E e) : value(char32_t(e)) {}
  friend bool operator==(GlyphCode, GlyphCode) = default;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // Rounded rectangle filled and outlined with a 1-wide pen; rad is the corner ellipse's size.
  virtual void fillRound(Rect r, Color fill, Color border, int32_t rad) = 0;
  // UTF-8 text laid out in r with the platform's text flags; transparent background.
  virtual void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) = 0;
  virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) = 0;
  // Circle of radius rad filled and outlined with a 1-wide pen.
  virtual void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) = 0;
  // Flat fill without outline.
  virtual void fillCell(Rect r, Color color) = 0;
  // An icon glyph centred in box.
  virtual void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) = 0;
};

}  // namespace qv
