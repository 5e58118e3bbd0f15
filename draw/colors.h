// Colour arithmetic both programs draw with, and the keyboard focus ring's look built on it.
#pragma once

#include <cstdint>
#include <span>

#include "draw/basics.h"

namespace qv {

// Channel by channel: trunc(b * t + a * (1 - t)), low 8 bits kept.
Color mixColor(Color a, Color b, double t);

// The contrast ratio of two colours by their relative luminance (sRGB), 1 to 21.
double contrastRatio(Color a, Color b);

// The accent where it stands out from every surface by `contrast`, else the accent moved towards
// the text colour (which stands out from them) until it does.
Color accentStandingOut(Color accent, Color text, std::span<const Color> surfaces, double contrast);

// The keyboard focus ring: this much contrast to every surface it is drawn on, this far outside
// the control it marks and this wide.
inline constexpr double kFocusRingContrast = 3.0;
inline constexpr int32_t kFocusRingGap = 3, kFocusRingWidth = 2;
// accentStandingOut by kFocusRingContrast.
Color focusRingColor(Color accent, Color text, std::span<const Color> surfaces);

// Text and symbols drawn in the accent keep this much contrast to what they lie on, whatever
// accent the user chose.
inline constexpr double kAccentTextContrast = 4.5;

}  // namespace qv
