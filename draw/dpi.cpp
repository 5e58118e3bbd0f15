/*
 * Converts sizes, points and window rectangles between 96 DPI and a window's DPI. Scaling and
 * unscaling both rest on one rounding function, which is what lets hit tests agree with drawing.
 * The rectangle functions place a window after a DPI change, and the painter scales its geometry
 * before passing it on.
 */
#include "draw/dpi.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

int32_t validDpi(int32_t dpi) { return dpi > 0 ? dpi : kBaseDpi; }

// The largest side a window rectangle may have: positions travel in 16-bit message halves.
constexpr int32_t kMaxSide = 32767;

}  // namespace

int32_t rescaleForDpi(int32_t value, int32_t fromDpi, int32_t toDpi) {
  // Works on the 64-bit magnitude, so the product cannot overflow and halves round away from zero:
  // 3 from 96 to 144 DPI is (864 + 96) / 192 = 5, and -3 gives -5.
  const int64_t from = validDpi(fromDpi), num = int64_t(std::abs(int64_t(value))) * validDpi(toDpi);
  const auto magnitude = int32_t((2 * num + from) / (2 * from));
  return value < 0 ? -magnitude : magnitude;
}

int32_t scaleForDpi(int32_t value, int32_t dpi) { return rescaleForDpi(value, kBaseDpi, dpi); }

int32_t unscaleForDpi(int32_t pixels, int32_t dpi) {
  // Start near the answer and walk to it: the scaled value never decreases as its input grows.
  int32_t x = int32_t(int64_t(pixels) * kBaseDpi / validDpi(dpi));
  while (scaleForDpi(x, dpi) > pixels) --x;
  while (scaleForDpi(x + 1, dpi) <= pixels) ++x;
  return x;
}

Rect scaleRect(Rect r, int32_t dpi) {
  // Edges are scaled, not sizes, so rectangles sharing an edge still meet. Equal widths may then
  // differ by a pixel: at 144 DPI, 1 to 2 becomes 2 to 3, but 2 to 3 becomes 3 to 5.
  return {scaleForDpi(r.Left, dpi), scaleForDpi(r.Top, dpi), scaleForDpi(r.Right, dpi), scaleForDpi(r.Bottom, dpi)};
}

Point unscalePoint(Point p, int32_t dpi) { return {unscaleForDpi(p.X, dpi), unscaleForDpi(p.Y, dpi)}; }

namespace {

bool realWindowRect(const std::optional<Rect>& r) {
  return r && r->width() > 0 && r->height() > 0 && r->width() <= kMaxSide && r->height() <= kMaxSide;
}

Rect centredResize(Rect current, int32_t w, int32_t h) {
  const int32_t left = current.Left + (current.width() - w) / 2, top = current.Top + (current.height() - h) / 2;
  return {left, top, left + w, top + h};
}

}  // namespace

Rect dpiChangedRect(std::optional<Rect> suggested, Rect current, int32_t oldDpi, int32_t newDpi) {
  if (realWindowRect(suggested)) return *suggested;
  return centredResize(current, rescaleForDpi(current.width(), oldDpi, newDpi),
                       rescaleForDpi(current.height(), oldDpi, newDpi));
}

Rect keptInside(Rect r, Rect area) {
  const int32_t w = std::min(r.width(), area.width()), h = std::min(r.height(), area.height());
  // Capping the size first keeps each upper bound at or above its lower one, as std::clamp
  // requires. A span 900 to 1100 in 0 to 1000 moves to 800 to 1000.
  const int32_t left = std::clamp(r.Left, area.Left, area.Right - w), top = std::clamp(r.Top, area.Top, area.Bottom - h);
  return {left, top, left + w, top + h};
}

Rect fixedDpiChangedRect(std::optional<Rect> suggested, Rect current, Rect design, int32_t newDpi) {
  // Taken from the design size, not the current one, so rounding cannot add up over repeated DPI
  // changes.
  const int32_t w = scaleForDpi(design.width(), newDpi), h = scaleForDpi(design.height(), newDpi);
  if (!realWindowRect(suggested)) return centredResize(current, w, h);
  return {suggested->Left, suggested->Top, suggested->Left + w, suggested->Top + h};
}

void ScaledPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) {
  inner_.fillRound(scaleRect(r, dpi_), fill, border, px(rad));
}

void ScaledPainter::drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) {
  inner_.drawText(text, scaleRect(r, dpi_), font, color, flags);
}

void ScaledPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) {
  inner_.drawLine(px(x1), px(y1), px(x2), px(y2), color, px(width));
}

void ScaledPainter::drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) {
  inner_.drawCircle(px(cx), px(cy), px(rad), fill, border);
}

void ScaledPainter::fillCell(Rect r, Color color) { inner_.fillCell(scaleRect(r, dpi_), color); }

void ScaledPainter::drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) {
  inner_.drawGlyph(g, font, scaleRect(box, dpi_), color);
}

}  // namespace qv
