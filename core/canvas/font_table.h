// The thirteen fonts of the core with their sizes and weights, and its icon glyphs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "draw/fonts.h"

namespace qv {

enum class FontId : uint8_t {
  Caption, Normal, Small, Bold, Title, AppTitle, Metric, BigMetric, Input,  // text face
  Icon,                                                                     // icon face
  Glyph20, Glyph24, Glyph16,                                                // glyph face
};
inline constexpr size_t kFontCount = 13;

// Sizes are logical units: the fonts scale with the canvas mapping.
const FontStyle& fontStyle(FontId id);

// Icon glyphs by their private-use code point.
enum class Glyph : char32_t {
  Gear = 0xE713,
  Pin = 0xE718,
  Compact = 0xE8C8,
  Dot = 0xE91F,            // theme dot, and its ring in a larger size
  FullscreenDot = 0xECCC,  // theme dot of the fullscreen view
  Knob = 0xEA3B,           // hour-track knob and colour swatches
};

}  // namespace qv
