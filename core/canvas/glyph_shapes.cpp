#include "core/canvas/glyph_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// Fractions of the font size, chosen to match the glyphs' visible extent.
constexpr double kDotRadius = 0.45;         // a full disc filling the em
constexpr double kSmallDotRadius = 0.3;     // the bullet of the fullscreen dot
constexpr double kGearRing = 0.28, kGearTooth = 0.45;
constexpr int kGearTeeth = 8, kGearRingSegments = 16;

void disc(Painter& dc, int32_t cx, int32_t cy, double radius, Color color) {
  dc.drawCircle(cx, cy, std::max(1, int32_t(std::lround(radius))), color, color);
}

void outline(Painter& dc, Rect r, Color color, int32_t w) {
  dc.drawLine(r.Left, r.Top, r.Right, r.Top, color, w);
  dc.drawLine(r.Right, r.Top, r.Right, r.Bottom, color, w);
  dc.drawLine(r.Right, r.Bottom, r.Left, r.Bottom, color, w);
  dc.drawLine(r.Left, r.Bottom, r.Left, r.Top, color, w);
}

void gear(Painter& dc, int32_t cx, int32_t cy, double em, Color color) {
  const double ring = em * kGearRing, tooth = em * kGearTooth;
  const int32_t ringW = std::max(1, int32_t(em / 8)), toothW = std::max(1, int32_t(em / 6));
  auto at = [&](double radius, double angle, int32_t& x, int32_t& y) {
    x = cx + int32_t(std::lround(radius * std::cos(angle)));
    y = cy + int32_t(std::lround(radius * std::sin(angle)));
  };
  for (int i = 0; i < kGearRingSegments; ++i) {
    int32_t x1, y1, x2, y2;
    at(ring, 2 * std::numbers::pi * i / kGearRingSegments, x1, y1);
    at(ring, 2 * std::numbers::pi * (i + 1) / kGearRingSegments, x2, y2);
    dc.drawLine(x1, y1, x2, y2, color, ringW);
  }
  for (int i = 0; i < kGearTeeth; ++i) {
    int32_t x1, y1, x2, y2;
    at(ring, 2 * std::numbers::pi * i / kGearTeeth, x1, y1);
    at(tooth, 2 * std::numbers::pi * i / kGearTeeth, x2, y2);
    dc.drawLine(x1, y1, x2, y2, color, toothW);
  }
}

void pin(Painter& dc, int32_t cx, int32_t cy, double em, Color color) {
  auto u = [em](double f) { return int32_t(std::lround(em * f)); };
  const int32_t thin = std::max(1, u(0.08)), bar = std::max(1, u(0.12));
  dc.drawLine(cx - u(0.22), cy - u(0.4), cx + u(0.22), cy - u(0.4), color, bar);  // head
  dc.drawLine(cx, cy - u(0.4), cx, cy, color, std::max(1, u(0.26)));             // body
  dc.drawLine(cx - u(0.32), cy, cx + u(0.32), cy, color, bar);                    // collar
  dc.drawLine(cx, cy, cx, cy + u(0.45), color, thin);                            // needle
}

void copyIcon(Painter& dc, int32_t cx, int32_t cy, double em, Color color) {
  auto u = [em](double f) { return int32_t(std::lround(em * f)); };
  const int32_t w = std::max(1, u(0.08));
  outline(dc, {cx - u(0.35), cy - u(0.18), cx + u(0.18), cy + u(0.35)}, color, w);
  dc.drawLine(cx - u(0.18), cy - u(0.35), cx + u(0.35), cy - u(0.35), color, w);
  dc.drawLine(cx + u(0.35), cy - u(0.35), cx + u(0.35), cy + u(0.18), color, w);
}

}  // namespace

void drawGlyphShape(Painter& dc, GlyphCode g, FontIndex font, Rect box, Color color) {
  const double em = fontStyle(FontId(font.value)).size;
  const int32_t cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
  switch (Glyph(g.value)) {
    case Glyph::Gear:
      gear(dc, cx, cy, em, color);
      break;
    case Glyph::Pin:
      pin(dc, cx, cy, em, color);
      break;
    case Glyph::Compact:
      copyIcon(dc, cx, cy, em, color);
      break;
    case Glyph::Dot:
    case Glyph::Knob:
      disc(dc, cx, cy, em * kDotRadius, color);
      break;
    case Glyph::FullscreenDot:
      disc(dc, cx, cy, em * kSmallDotRadius, color);
      break;
  }
}

}  // namespace qv
