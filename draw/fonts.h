// The thirteen fonts of the core: their sizes and weights, and the choice of installed faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

enum class FontId : uint8_t {
  Caption, Normal, Small, Bold, Title, AppTitle, Metric, BigMetric, Input,  // text face
  Icon,                                                                     // icon face
  Glyph20, Glyph24, Glyph16,                                                // glyph face
};
inline constexpr size_t kFontCount = 13;

enum class FontFace : uint8_t { Text, Icon, Glyph };

struct FontSpec {
  int32_t size;    // character height in logical units
  int32_t weight;
  FontFace face;
};
const FontSpec& fontSpec(FontId id);

// Face names; an empty name means none of the candidates is installed (text: use the default
// GUI font's face; icons: draw the vector shapes instead).
struct FontFaces {
  std::string text, icon, glyph;
};
// "DengXian", else the first installed CJK face; the icon faces fall back to each other.
FontFaces chooseFontFaces(const std::function<bool(std::string_view face)>& installed);

}  // namespace qv
