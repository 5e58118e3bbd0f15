#include "core/canvas/palette.h"

#include <algorithm>
#include <cmath>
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
  if (st.Theme == kThemeLight) return kLightPalette;
  if (st.Theme == kThemeCustom) {
    const Color soft = mixColor(st.CustomAccent, kCustomSoftTarget, kCustomSoftWeight);
    return withAccents(kDarkBasePalette, {st.CustomAccent, soft, st.CustomHint});
  }
  // Any other number draws as the first dark preset.
  const bool preset = st.Theme > kThemeLight && st.Theme < int64_t(std::size(kPresetAccents));
  return withAccents(kDarkBasePalette, kPresetAccents[preset ? st.Theme : kThemeIndigo]);
}

Color mixColor(Color a, Color b, double t) {
  const Channels ca = crRGB(a), cb = crRGB(b);
  auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(int32_t(y * t + x * (1 - t)) & 0xFF); };
  return rgb(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b));
}

double contrastRatio(Color a, Color b) {
  const auto luminance = [](Color c) {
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

std::array<Color, 5> regionSurfaces(const Palette& p) { return {p.bg, p.panel, p.card, p.card2, p.footer}; }

Color focusRingColor(const Palette& p) {
  constexpr int kSteps = 10;
  const std::array<Color, 5> surfaces = regionSurfaces(p);
  const auto standsOut = [&surfaces](Color ring) {
    return std::ranges::all_of(surfaces, [ring](Color s) { return contrastRatio(ring, s) >= kFocusRingContrast; });
  };
  // The text colour stands out from every surface of a theme; the first step that does is kept.
  for (int i = 0; i < kSteps; ++i) {
    const Color ring = mixColor(p.accent, p.text, double(i) / kSteps);
    if (standsOut(ring)) return ring;
  }
  return p.text;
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
