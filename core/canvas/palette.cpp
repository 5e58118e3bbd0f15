#include "core/canvas/palette.h"

#include "core/canvas/effects.h"

namespace qv {

int64_t lastAutoThemeCheck = -1;

namespace {

constexpr Palette kLight{
    rgb(242, 246, 251), rgb(255, 255, 255), rgb(247, 249, 253), rgb(252, 253, 255), rgb(202, 214, 229),
    rgb(225, 232, 241), rgb(24, 34, 48),    rgb(74, 94, 119),    rgb(112, 129, 151), rgb(246, 249, 253),
    rgb(225, 232, 241), rgb(237, 242, 248), rgb(94, 91, 224),    rgb(231, 232, 255), rgb(203, 63, 105),
};

// The dark base; the three accent roles are filled per theme.
constexpr Palette kDark{
    rgb(5, 16, 29),   rgb(9, 29, 50),    rgb(14, 38, 66),    rgb(20, 48, 80), rgb(49, 78, 110),
    rgb(2, 10, 19),   rgb(245, 248, 252), rgb(162, 184, 210), rgb(112, 139, 170), rgb(11, 31, 53),
    rgb(15, 43, 70),  rgb(8, 25, 43),    0,                  0,               0,
};

constexpr Color kCustomSoftTarget = rgb(8, 22, 39);
constexpr double kCustomSoftWeight = 0.35;

void fire(const std::function<void()>& hook) {
  if (hook) hook();
}

void themeChanged() {
  const CanvasEffects& fx = canvasEffects();
  fire(fx.recolorWindow);
  fire(fx.store);
  fire(fx.repaint);
}

}  // namespace

Palette palette(const State& st) {
  if (st.Theme == 0) return kLight;
  Palette p = kDark;
  switch (st.Theme) {
    case 2:
      p.accent = rgb(47, 186, 173), p.accentSoft = rgb(17, 69, 70), p.hint = rgb(88, 224, 209);
      break;
    case 3:
      p.accent = rgb(221, 84, 128), p.accentSoft = rgb(79, 31, 55), p.hint = rgb(255, 132, 169);
      break;
    case 4:
      p.accent = st.CustomAccent;
      p.accentSoft = mixColor(st.CustomAccent, kCustomSoftTarget, kCustomSoftWeight);
      p.hint = st.CustomHint;
      break;
    default:
      p.accent = rgb(102, 108, 232), p.accentSoft = rgb(37, 44, 93), p.hint = rgb(154, 153, 255);
      break;
  }
  return p;
}

Color mixColor(Color a, Color b, double t) {
  const Channels ca = crRGB(a), cb = crRGB(b);
  auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(int32_t(y * t + x * (1 - t)) & 0xFF); };
  return rgb(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b));
}

void setTheme(State& st, int64_t idx) {
  if (uint64_t(idx) > 3) return;
  st.Theme = idx;
  st.AutoTheme = false;
  if (idx > 0) st.AutoDarkTheme = idx;
  themeChanged();
}

void applyAutoTheme(State& st) {
  if (!st.AutoTheme) return;
  const auto& light = canvasEffects().systemUsesLight;
  int64_t want = 0;
  if (!(light && light())) want = st.AutoDarkTheme >= 1 && st.AutoDarkTheme <= 4 ? st.AutoDarkTheme : 1;
  if (want == st.Theme) return;
  st.Theme = want;
  themeChanged();
}

void setAutoTheme(State& st, bool v) {
  st.AutoTheme = v;
  if (v) applyAutoTheme(st);
  fire(canvasEffects().store);
  fire(canvasEffects().repaint);
}

void autoThemeTick(State& st, int64_t nowMs) {
  if (!st.AutoTheme) return;
  const int64_t step = nowMs / 1000 / 2;
  if (step == lastAutoThemeCheck) return;
  lastAutoThemeCheck = step;
  applyAutoTheme(st);
}

}  // namespace qv
