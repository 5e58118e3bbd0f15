// The colours of the themes, shared by the core's screens and the host's windows so that both
// draw one palette: seventeen roles, the light theme, the dark base every other theme starts from,
// and the three accent roles of each preset.
#pragma once

#include <cstdint>

#include "draw/basics.h"

namespace qv {

struct Palette {
  Color bg, panel, card, card2, line, shadow, text, muted, muted2, edit, track, footer, accent, accentSoft, hint;
  // Text drawn on an accent fill; the text and border of what is unavailable.
  Color onAccent, disabled;
  // The user's high-contrast system colours: the fixed signal colours of states and reminders give
  // way to these roles too.
  bool system = false;
  friend bool operator==(const Palette&, const Palette&) = default;
};

inline constexpr Palette kLightPalette{
    rgb(242, 246, 251), rgb(255, 255, 255), rgb(247, 249, 253), rgb(252, 253, 255), rgb(202, 214, 229),
    rgb(225, 232, 241), rgb(24, 34, 48),    rgb(74, 94, 119),    rgb(112, 129, 151), rgb(246, 249, 253),
    rgb(225, 232, 241), rgb(237, 242, 248), rgb(94, 91, 224),    rgb(231, 232, 255), rgb(203, 63, 105),
    rgb(255, 255, 255), rgb(112, 129, 151),
};

// The accent roles are left empty: each dark theme brings its own.
inline constexpr Palette kDarkBasePalette{
    rgb(5, 16, 29),  rgb(9, 29, 50),     rgb(14, 38, 66),    rgb(20, 48, 80),    rgb(49, 78, 110),
    rgb(2, 10, 19),  rgb(245, 248, 252), rgb(162, 184, 210), rgb(112, 139, 170), rgb(11, 31, 53),
    rgb(15, 43, 70), rgb(8, 25, 43),     0,                  0,                  0,
    rgb(255, 255, 255), rgb(112, 139, 170),
};

struct ThemeAccents {
  Color accent, accentSoft, hint;
};
// Presets 0 (light) to 3, in theme-number order.
inline constexpr ThemeAccents kPresetAccents[] = {
    {rgb(94, 91, 224), rgb(231, 232, 255), rgb(203, 63, 105)},
    {rgb(102, 108, 232), rgb(37, 44, 93), rgb(154, 153, 255)},
    {rgb(47, 186, 173), rgb(17, 69, 70), rgb(88, 224, 209)},
    {rgb(221, 84, 128), rgb(79, 31, 55), rgb(255, 132, 169)},
};

// The custom theme's soft accent is its accent blended this far towards this colour.
inline constexpr Color kCustomSoftTarget = rgb(8, 22, 39);
inline constexpr double kCustomSoftWeight = 0.35;

inline constexpr Palette withAccents(Palette p, const ThemeAccents& a) {
  p.accent = a.accent, p.accentSoft = a.accentSoft, p.hint = a.hint;
  return p;
}

}  // namespace qv
