// The host's colours: the core's palette roles and theme colours, chosen by the core's theme with
// the host's own rules (rounding blend, fallbacks for unset custom colours).
#pragma once

#include <cstdint>

#include "draw/theme_colors.h"
#include "host/model/core_state.h"

namespace qv::host {

// 0x00BBGGRR: red in the low byte.
using Color = uint32_t;

using qv::Palette;

// The system colours instead while high contrast is on (draw/system_colors.h).
Palette paletteFor(const CoreState& s);

// Blends `a` towards `b` by `t` (clamped to 0..1), channel by channel, rounding halves away
// from zero.
Color mixColor(Color a, Color b, double t);
// A held button's fill: mixColor(a, b, t), or in high contrast the system colour `a` unblended.
Color pressedFill(const Palette& pal, Color a, Color b, double t);

}  // namespace qv::host
