// Sizes for the window's DPI: every size written in pixels is a size at 96 DPI (100 %), scaled
// here to the pixels of the window's monitor. The one place that computes the scale.
#pragma once

#include <cstdint>
#include <optional>

#include "draw/basics.h"
#include "draw/painter.h"

namespace qv {

inline constexpr int32_t kBaseDpi = 96;

// value * dpi / 96, the nearest whole pixel (halves away from zero, so a size and its negative
// scale alike); a DPI of 0 or less, as a failed reading gives, counts as 96.
int32_t scaleForDpi(int32_t value, int32_t dpi);
// The same rounding from one DPI to another, for a size already in pixels.
int32_t rescaleForDpi(int32_t value, int32_t fromDpi, int32_t toDpi);
// The largest 96-DPI value whose scaled value is at most `pixels`: a pixel lies in a scaled span
// exactly when its unscaled value lies in the span, so hit tests on 96-DPI rectangles agree with
// what was drawn. unscaleForDpi(scaleForDpi(v, dpi), dpi) == v for dpi >= 96.
int32_t unscaleForDpi(int32_t pixels, int32_t dpi);

Rect scaleRect(Rect r, int32_t dpi);
Point unscalePoint(Point p, int32_t dpi);

// Where a window goes when its DPI changes from oldDpi to newDpi: the rectangle the system
// suggests when it is a real one (not empty, not absurdly large); otherwise the current
// rectangle with its size rescaled and its centre kept.
Rect dpiChangedRect(std::optional<Rect> suggested, Rect current, int32_t oldDpi, int32_t newDpi);
// `r` cut to the size of `area` where it is larger, then moved the least to lie inside it.
Rect keptInside(Rect r, Rect area);
// The same for a window whose size is fixed (`design`, at 96 DPI): always that size scaled for
// newDpi, at the suggested rectangle's top-left corner when that is a real one, else with its
// centre kept.
Rect fixedDpiChangedRect(std::optional<Rect> suggested, Rect current, Rect design, int32_t newDpi);

// Draws 96-DPI geometry in the pixels of `dpi`: every rectangle, point, radius and width goes
// through scaleForDpi; fonts are the inner painter's, made for the same DPI by the window.
class ScaledPainter final : public Painter {
 public:
  ScaledPainter(Painter& inner, int32_t dpi) : inner_(inner), dpi_(dpi) {}
  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
  void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override;
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override;
  void fillCell(Rect r, Color color) override;
  void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) override;

 private:
  int32_t px(int32_t v) const { return scaleForDpi(v, dpi_); }
  Painter& inner_;
  int32_t dpi_;
};

}  // namespace qv
