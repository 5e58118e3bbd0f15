#include "host/model/palette.h"

#include <algorithm>
#include <cmath>

namespace qv::host {
namespace {

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return Color(r) | Color(g) << 8 | Color(b) << 16; }

constexpr Palette kLight{
    rgb(242, 246, 251), rgb(255, 255, 255), rgb(247, 249, 253), rgb(252, 253, 255), rgb(202, 214, 229),
    rgb(225, 232, 241), rgb(24, 34, 48),    rgb(74, 94, 119),    rgb(112, 129, 151), rgb(246, 249, 253),
    rgb(225, 232, 241), rgb(237, 242, 248), rgb(94, 91, 224),    rgb(231, 232, 255), rgb(203, 63, 105),
};

// Every theme but 0 shares this base; the last three roles come from the theme.
constexpr Palette kDark{
    rgb(5, 16, 29),  rgb(9, 29, 50),     rgb(14, 38, 66),    rgb(20, 48, 80),    rgb(49, 78, 110),
    rgb(2, 10, 19),  rgb(245, 248, 252), rgb(162, 184, 210), rgb(112, 139, 170), rgb(11, 31, 53),
    rgb(15, 43, 70), rgb(8, 25, 43),     0,                  0,                  0,
};

struct Accents {
  Color accent, accentSoft, hint;
};
constexpr Accents kThemeAccents[] = {
    {rgb(94, 91, 224), rgb(231, 232, 255), rgb(203, 63, 105)},
    {rgb(102, 108, 232), rgb(37, 44, 93), rgb(154, 153, 255)},
    {rgb(47, 186, 173), rgb(17, 69, 70), rgb(88, 224, 209)},
    {rgb(221, 84, 128), rgb(79, 31, 55), rgb(255, 132, 169)},
};

// Any other theme uses the custom colours; unset ones fall back to theme 1's.
constexpr Color kDefaultCustomAccent = rgb(102, 108, 232);
constexpr Color kDefaultCustomHint = rgb(154, 153, 255);
constexpr Color kCustomSoftTarget = rgb(8, 22, 39);
constexpr double kCustomSoftWeight = 0.35;

}  // namespace

Palette paletteFor(const CoreState& s) {
  Palette p = s.Theme == 0 ? kLight : kDark;
  if (s.Theme >= 0 && s.Theme < int64_t(std::size(kThemeAccents))) {
    const Accents& a = kThemeAccents[s.Theme];
    p.accent = a.accent, p.accentSoft = a.accentSoft, p.hint = a.hint;
    return p;
  }
  p.accent = s.CustomAccent != 0 ? s.CustomAccent : kDefaultCustomAccent;
  p.accentSoft = mixColor(p.accent, kCustomSoftTarget, kCustomSoftWeight);
  p.hint = s.CustomHint != 0 ? s.CustomHint : kDefaultCustomHint;
  return p;
}

Color mixColor(Color a, Color b, double t) {
  t = t > 0 ? std::min(t, 1.0) : 0.0;  // a NaN fraction counts as 0
  Color out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= Color(std::lround(ca * (1 - t) + cb * t)) << shift;
  }
  return out;
}

}  // namespace qv::host
