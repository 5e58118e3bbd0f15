/*
 * Blends two colours and measures their contrast, then combines both to find a variant of an
 * accent that is readable on given surfaces. The ring colour goes through that same search with
 * its own threshold.
 */
#include "draw/colors.h"

#include <algorithm>
#include <cmath>

namespace qv {

Color mixColor(Color a, Color b, double t) {
  const Channels ca = crRGB(a), cb = crRGB(b);
  auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(int32_t(y * t + x * (1 - t)) & 0xFF); };
  return rgb(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b));
}

double contrastRatio(Color a, Color b) {
  const auto luminance = [](Color c) {
    // Undoes the sRGB curve first, because the luminance weights hold for linear light only.
    const auto linear = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const Channels ch = crRGB(c);
    return 0.2126 * linear(ch.r) + 0.7152 * linear(ch.g) + 0.0722 * linear(ch.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Step 0 tests the accent itself and step 9 a mix with 90 % text. After that the text colour is
// returned untested, so the caller must pass one that contrasts. With no surfaces the accent comes
// back.
Color accentStandingOut(Color accent, Color text, std::span<const Color> surfaces, double contrast) {
  constexpr int kSteps = 10;
  const auto standsOut = [surfaces, contrast](Color c) {
    return std::ranges::all_of(surfaces, [c, contrast](Color s) { return contrastRatio(c, s) >= contrast; });
  };
  // The first step that stands out is kept.
  for (int i = 0; i < kSteps; ++i) {
    const Color c = mixColor(accent, text, double(i) / kSteps);
    if (standsOut(c)) return c;
  }
  return text;
}

Color focusRingColor(Color accent, Color text, std::span<const Color> surfaces) {
  return accentStandingOut(accent, text, surfaces, kFocusRingContrast);
}

}  // namespace qv
