// The colour roles computed from the theme, and the theme operations.
#pragma once

#include <array>
#include <cstdint>

#include "contract/memory.h"
#include "draw/basics.h"
#include "draw/colors.h"
#include "draw/theme_colors.h"

namespace qv {


// Pure function of Theme, CustomAccent and CustomHint, and of high contrast (draw/system_colors.h),
// whose system colours take every role while it is on. Unknown theme numbers draw as kThemeIndigo.
Palette palette(const State& st);

// The surfaces regions are drawn on: the window, the panels, the cards and the footer strip.
std::array<Color, 5> regionSurfaces(const Palette& p);
// The focus ring's colour (draw/colors.h) on the region surfaces; the highlight colour in high
// contrast.
Color focusRingColor(const Palette& p);
// The colour of text and symbols drawn in the accent: the accent, moved towards the text colour
// until it keeps kAccentTextContrast to the region surfaces; the accent itself
// in high contrast. The chosen accent stays as chosen for fills and borders.
Color accentTextColor(const Palette& p);

// Only the presets are accepted; a preset ends automatic mode and a dark preset becomes its dark theme.
void setTheme(State& st, int64_t idx);
void setAutoTheme(State& st, bool v);
// Follows the system setting while automatic mode is on; no effect when nothing changes.
void applyAutoTheme(State& st);

// The 2-second step of the last automatic-mode check, -1 before the first.
extern int64_t lastAutoThemeCheck;
// Ticker hook: while automatic mode is on, evaluates it at most once per 2-second step.
void autoThemeTick(State& st, int64_t nowMs);

}  // namespace qv
