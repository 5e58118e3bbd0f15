// The portable geometry of the host's drawing helpers: the rounded path of the anti-aliased
// boxes, the readable text colour on a fill, and the host's text formats. The platform calls
// that use them are in draw_helpers_win32.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "draw/basics.h"
#include "draw/painter.h"
#include "draw/theme_colors.h"

namespace qv {

// The four text formats of the host's windows (DrawText flags).
namespace hosttext {
namespace tf = textflags;
inline constexpr uint32_t kCentered = tf::kSingleLine | tf::kVCenter | tf::kCenter;      // labels, digits, buttons
inline constexpr uint32_t kRightAligned = tf::kSingleLine | tf::kVCenter | tf::kRight;  // percentage
inline constexpr uint32_t kLeftEllipsis = tf::kSingleLine | tf::kVCenter | tf::kEndEllipsis;  // titles
inline constexpr uint32_t kCenteredEllipsis = kLeftEllipsis | tf::kCenter;                    // card values
static_assert(kCentered == 0x25 && kRightAligned == 0x26 && kLeftEllipsis == 0x8024 && kCenteredEllipsis == 0x8025);
}  // namespace hosttext

// A closed rounded-rectangle figure as GDI+ integer points and point types: four edges and four
// cubic corners, the right and bottom edges one pixel inside (at R - 1 and B - 1).
inline constexpr size_t kRoundedPathPoints = 17;
inline constexpr uint8_t kPathStart = 0, kPathLine = 1, kPathBezier = 3, kPathBezierClose = 0x83;
struct RoundedPath {
  std::array<Point, kRoundedPathPoints> points;
  std::array<uint8_t, kRoundedPathPoints> types;
};

// The corner radius a rounded path of r uses: radius capped at half the width and height, a
// negative radius counted as 0, and 0 made 1.
int32_t roundedPathRadius(Rect r, int32_t radius);
// No path for an empty rectangle.
std::optional<RoundedPath> roundedPathPoints(Rect r, int32_t radius);

// A box with its border ring as the anti-aliased box draws it, reduced to its corners: the rows
// and the columns between the corners are all alike, so a box of at most 2 * keep + 1 pixels
// each way, with the same radii, holds every distinct row and column of the full one.
struct CompactBox {
  Rect outer, inner;                 // the reduced box and its inset by the border width
  int32_t outerRadius, innerRadius;  // the radii of the full box's two paths
  int32_t keep;                      // pixels kept at each end of a reduced axis
};
CompactBox compactBox(Rect r, int32_t radius, int32_t borderWidth);
// The reduced box's pixels (rows top to bottom) widened back to the full box's w x h by
// repeating its middle row and column.
std::vector<uint32_t> expandCompact(std::span<const uint32_t> pixels, const CompactBox& box, int32_t w, int32_t h);

// Averages each factor x factor block of 32-bit premultiplied pixels (blue, green, red, alpha
// from the low byte up, rounded to the nearest): (w * factor) x (h * factor) samples in, w x h
// pixels out, rows top to bottom.
std::vector<uint32_t> downsample(std::span<const uint32_t> samples, int32_t w, int32_t h, int32_t factor);

// A font of a host window as makeFont takes it: a negative height is the character height in
// pixels. Each window lists its fonts next to its paint function, indexed by its font enum.
struct HostFont {
  int32_t height, weight;
};

// Dark navy on light fills, white on the rest.
Color contrastText(Color fill);
// Text on an accent-coloured fill: the palette's own in high contrast, else contrastText.
Color textOnAccent(const Palette& pal, Color fill);

// The keyboard focus ring around a control at r drawn with corner radius `radius`: kFocusRingGap
// outside it, kFocusRingWidth wide and rounded alike, in `ring` with `surface` inside. Drawn
// before the control, which then covers the inside.
void paintFocusRing(Painter& p, Rect r, int32_t radius, Color ring, Color surface);
// The ring's colour in a host window: its buttons sit on the panel, the ring of an input box is
// the box's edge, next to the box's own fill.
Color hostFocusRingColor(const Palette& pal);

}  // namespace qv
