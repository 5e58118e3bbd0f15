#include "host/ui/draw_helpers.h"

#include <algorithm>

#include "draw/colors.h"

namespace qv {

int32_t roundedPathRadius(Rect rect, int32_t radius) {
  const int32_t r = std::min({(rect.Bottom - rect.Top) / 2, (rect.Right - rect.Left) / 2, std::max(radius, 0)});
  return r == 0 ? 1 : r;
}

std::optional<RoundedPath> roundedPathPoints(Rect rect, int32_t radius) {
  // Control points of a quarter circle sit 0.5523 of the radius from its ends.
  constexpr int32_t kBezierNum = 5523, kBezierDen = 10000;
  const int32_t L = rect.Left, T = rect.Top, R = rect.Right - 1, B = rect.Bottom - 1;
  if (rect.Right - rect.Left <= 0 || rect.Bottom - rect.Top <= 0) return std::nullopt;
  const int32_t r = roundedPathRadius(rect, radius);
  const int32_t k = r * kBezierNum / kBezierDen;
  RoundedPath path{
      .points = {{
          {L + r, T}, {R - r, T},                                // top edge
          {R - r + k, T}, {R, T + r - k}, {R, T + r},            // top-right corner
          {R, B - r},                                            // right edge
          {R, B - r + k}, {R - r + k, B}, {R - r, B},            // bottom-right corner
          {L + r, B},                                            // bottom edge
          {L + r - k, B}, {L, B - r + k}, {L, B - r},            // bottom-left corner
          {L, T + r},                                            // left edge
          {L, T + r - k}, {L + r - k, T}, {L + r, T},            // top-left corner, closing
      }},
      .types = {kPathStart, kPathLine, kPathBezier, kPathBezier, kPathBezier, kPathLine, kPathBezier, kPathBezier,
                kPathBezier, kPathLine, kPathBezier, kPathBezier, kPathBezier, kPathLine, kPathBezier, kPathBezier,
                kPathBezierClose},
  };
  return path;
}

CompactBox compactBox(Rect r, int32_t radius, int32_t borderWidth) {
  // Past the corner arcs and their anti-aliased fringe every row and column repeats.
  constexpr int32_t kFringe = 2;
  const int32_t bw = std::max(borderWidth, 0);
  const Rect inner{r.Left + bw, r.Top + bw, r.Right - bw, r.Bottom - bw};
  const int32_t outerRadius = roundedPathRadius(r, radius);
  const int32_t innerRadius = roundedPathRadius(inner, std::max(radius - bw, 1));
  const int32_t keep = std::max(outerRadius, innerRadius) + bw + kFringe;
  const int32_t w = std::min(r.Right - r.Left, 2 * keep + 1), h = std::min(r.Bottom - r.Top, 2 * keep + 1);
  return {.outer = {r.Left, r.Top, r.Left + w, r.Top + h},
          .inner = {r.Left + bw, r.Top + bw, r.Left + w - bw, r.Top + h - bw},
          .outerRadius = outerRadius,
          .innerRadius = innerRadius,
          .keep = keep};
}

std::vector<uint32_t> expandCompact(std::span<const uint32_t> pixels, const CompactBox& box, int32_t w, int32_t h) {
  const int32_t cw = box.outer.Right - box.outer.Left, ch = box.outer.Bottom - box.outer.Top;
  // Ends map one to one; everything between the two kept ends takes the middle pixel.
  auto from = [&box](int32_t i, int32_t full, int32_t reduced) {
    if (reduced == full || i < box.keep) return i;
    return i >= full - box.keep ? i - (full - reduced) : box.keep;
  };
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const size_t row = size_t(from(y, h, ch)) * size_t(cw);
    for (int32_t x = 0; x < w; ++x) out[size_t(y) * w + x] = pixels[row + size_t(from(x, w, cw))];
  }
  return out;
}

std::vector<uint32_t> downsample(std::span<const uint32_t> samples, int32_t w, int32_t h, int32_t factor) {
  const size_t stride = size_t(w) * size_t(factor);
  const uint32_t count = uint32_t(factor * factor);
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      std::array<uint32_t, 4> sum{};
      for (int32_t sy = 0; sy < factor; ++sy)
        for (int32_t sx = 0; sx < factor; ++sx) {
          const uint32_t px = samples[(size_t(y) * factor + sy) * stride + size_t(x) * factor + sx];
          for (size_t c = 0; c < 4; ++c) sum[c] += px >> (8 * c) & 0xFF;
        }
      uint32_t avg = 0;
      for (size_t c = 0; c < 4; ++c) avg |= (sum[c] + count / 2) / count << (8 * c);
      out[size_t(y) * w + x] = avg;
    }
  return out;
}

Color contrastText(Color fill) {
  constexpr double kLightFill = 165;
  constexpr Color kNavy = 0x302218, kWhite = 0xFFFFFF;
  const Channels c = crRGB(fill);
  const double luminance = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  return luminance > kLightFill ? kNavy : kWhite;
}

void paintFocusRing(Painter& p, Rect r, int32_t radius, Color ring, Color surface) {
  constexpr int32_t kOut = kFocusRingGap + kFocusRingWidth;
  const Rect outer{r.Left - kOut, r.Top - kOut, r.Right + kOut, r.Bottom + kOut};
  const Rect inner{r.Left - kFocusRingGap, r.Top - kFocusRingGap, r.Right + kFocusRingGap, r.Bottom + kFocusRingGap};
  p.fillRound(outer, ring, ring, radius + kOut);
  p.fillRound(inner, surface, surface, radius + kFocusRingGap);
}

Color textOnAccent(const Palette& pal, Color fill) { return pal.system ? pal.onAccent : contrastText(fill); }

Color hostFocusRingColor(const Palette& pal) {
  if (pal.system) return pal.accent;
  const Color surfaces[] = {pal.panel, pal.edit};
  return focusRingColor(pal.accent, pal.text, surfaces);
}

}  // namespace qv
