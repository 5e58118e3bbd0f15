/*
 * Chooses the colours for a snapshot's theme and blends them. themePalette yields the light
 * palette, or the dark base with preset or custom accents, and paletteFor passes that through
 * shownPalette, which has the last word. mixColor serves both the custom soft accent and
 * pressedFill.
 */
#include "host/model/palette.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "contract/memory.h"
#include "draw/system_colors.h"

namespace qv::host {

namespace {

Palette themePalette(const CoreState& s) {
  if (s.Theme == kThemeLight) return kLightPalette;
  // The upper bound keeps a Theme read from the core inside the preset table.
  if (s.Theme > kThemeLight && s.Theme < int64_t(std::size(kPresetAccents)))
    return withAccents(kDarkBasePalette, kPresetAccents[s.Theme]);
  // Any other theme uses the custom colours; unset ones fall back to the first dark preset's.
  const ThemeAccents& fallback = kPresetAccents[kThemeIndigo];
  // 0 marks an unset colour, so pure black cannot be chosen as a custom accent.
  const Color accent = s.CustomAccent != 0 ? s.CustomAccent : fallback.accent;
  return withAccents(kDarkBasePalette, {accent, mixColor(accent, kCustomSoftTarget, kCustomSoftWeight),
                                        s.CustomHint != 0 ? s.CustomHint : fallback.hint});
}

}  // namespace

Palette paletteFor(const CoreState& s) { return shownPalette(themePalette(s)); }

Color pressedFill(const Palette& pal, Color a, Color b, double t) { return pal.system ? a : mixColor(a, b, t); }

Color mixColor(Color a, Color b, double t) {
  t = t > 0 ? std::min(t, 1.0) : 0.0;  // a NaN fraction counts as 0
  Color out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // The weights add up to 1, so a channel stays within 0..255 and cannot spill into its
    // neighbour: 0 and 255 at 0.5 give 127.5, stored as 128. The top byte of both inputs is
    // dropped.
    out |= Color(std::lround(ca * (1 - t) + cb * t)) << shift;
  }
  return out;
}

}  // namespace qv::host
