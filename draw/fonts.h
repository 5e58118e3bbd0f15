// Fonts as a program describes them (height, weight, kind of face) and the choice of the faces
// that are actually installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// Text for every word and digit; two icon faces for glyphs.
enum class FontFace : uint8_t { Text, Icon, Glyph };

struct FontStyle {
  int32_t size;    // character height in the units drawn in
  int32_t weight;
  FontFace face;
};

// Face names; an empty name means none of the candidates is installed (text: use the default
// GUI font's face; icons: the program draws its own shapes instead).
struct FontFaces {
  std::string text, icon, glyph;
};
// "DengXian", else the first installed CJK face; the icon faces fall back to each other.
FontFaces chooseFontFaces(const std::function<bool(std::string_view face)>& installed);

}  // namespace qv
