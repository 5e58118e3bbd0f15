// Rectangles, points and colour values shared by every drawing file of both programs.
#pragma once

#include <cstdint>

namespace qv {

// Edges in the units of the surface drawn on (logical units on a mapped canvas, pixels
// otherwise); right and bottom are exclusive for hit testing.
struct Rect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr int32_t width() const { return Right - Left; }
  constexpr int32_t height() const { return Bottom - Top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  int32_t X = 0, Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A platform colour value: red in bits 0-7, green 8-15, blue 16-23, the top byte zero.
using Color = uint32_t;

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(r) | Color(g) << 8 | Color(b) << 16; }

struct Channels {
  uint8_t r, g, b;
};
constexpr Channels crRGB(Color c) { return {uint8_t(c & 0xFF), uint8_t(c >> 8 & 0xFF), uint8_t(c >> 16 & 0xFF)}; }

}  // namespace qv
