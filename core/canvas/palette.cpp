#include "core/canvas/palette.h"

#include <iterator>

#include "core/model/seam.h"
#include "draw/system_colors.h"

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

namespace {

Palette themePalette(const State& st) {
  if (st.Theme == kThemeLight) return kLightPalette;
  if (st.Theme == kThemeCustom) {
    const Color soft = mixColor(st.CustomAccent, kCustomSoftTarget, kCustomSoftWeight);
    return withAccents(kDarkBasePalette, {st.CustomAccent, soft, st.CustomHint});
  }
  // Any other number draws as the first dark preset.
  const bool preset = st.Theme > kThemeLight && st.Theme < int64_t(std::size(kPresetAccents));
  return withAccents(kDarkBasePalette, kPresetAccents[preset ? st.Theme : kThemeIndigo]);
}

}  // namespace

Palette palette(const State& st) { return shownPalette(themePalette(st)); }

std::array<Color, 5> regionSurfaces(const Palette& p) { return {p.bg, p.panel, p.card, p.card2, p.footer}; }

Color focusRingColor(const Palette& p) {
  if (p.system) return p.accent;
  const std::array<Color, 5> surfaces = regionSurfaces(p);
  return focusRingColor(p.accent, p.text, surfaces);
}

Color accentTextColor(const Palette& p) {
  if (p.system) return p.accent;
  const std::array<Color, 5> surfaces = regionSurfaces(p);
  return accentStandingOut(p.accent, p.text, surfaces, kAccentTextContrast);
}

void setTheme(State& st, int64_t idx) {
  if (uint64_t(idx) > kThemeRose) return;
  st.Theme = idx;
  st.AutoTheme = false;
  if (idx > kThemeLight) st.AutoDarkTheme = idx;
  themeChanged();
}

void applyAutoTheme(State& st) {
  if (!st.AutoTheme) return;
  int64_t want = kThemeLight;
  if (!seam().systemUsesLight())
    want = st.AutoDarkTheme >= kThemeIndigo && st.AutoDarkTheme <= kThemeCustom ? st.AutoDarkTheme : kThemeIndigo;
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
