#include "core/canvas/palette.h"

#include <iterator>

#include "core/model/seam.h"

namespace qv {

int64_t lastAutoThemeCheck = -1;

namespace {

void themeChanged() {
  const Seam& s = seam();
  s.recolorWindow();
  s.store();
  s.repaint();
}

}  // namespace

Palette palette(const State& st) {
  if (st.Theme == 0) return kLightPalette;
  if (st.Theme == 4) {
    const Color soft = mixColor(st.CustomAccent, kCustomSoftTarget, kCustomSoftWeight);
    return withAccents(kDarkBasePalette, {st.CustomAccent, soft, st.CustomHint});
  }
  // Any other number draws as theme 1.
  const bool preset = st.Theme > 0 && st.Theme < int64_t(std::size(kPresetAccents));
  return withAccents(kDarkBasePalette, kPresetAccents[preset ? st.Theme : 1]);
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
  int64_t want = 0;
  if (!seam().systemUsesLight()) want = st.AutoDarkTheme >= 1 && st.AutoDarkTheme <= 4 ? st.AutoDarkTheme : 1;
  if (want == st.Theme) return;
  st.Theme = want;
  themeChanged();
}

void setAutoTheme(State& st, bool v) {
  st.AutoTheme = v;
  if (v) applyAutoTheme(st);
  seam().store();
  seam().repaint();
}

void autoThemeTick(State& st, int64_t nowMs) {
  if (!st.AutoTheme) return;
  const int64_t step = nowMs / 1000 / 2;
  if (step == lastAutoThemeCheck) return;
  lastAutoThemeCheck = step;
  applyAutoTheme(st);
}

}  // namespace qv
