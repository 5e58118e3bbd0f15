// The host's colours: fifteen roles, in the order of the core's palette, chosen by the core's
// theme. The host keeps its own rules (rounding blend, fallbacks for unset custom colours), so
// the names live in their own namespace beside the core's.
#pragma once

#include <cstdint>

#include "host/model/core_state.h"

namespace qv::host {

// 0x00BBGGRR: red in the low byte.
using Color = uint32_t;

struct Palette {
  Color bg, panel, card, card2, line, shadow, text, muted, muted2, edit, track, footer, accent, accentSoft, hint;
  bool operator==(const Palette&) const = default;
};

Palette paletteFor(const CoreState& s);

// Blends `a` towards `b` by `t` (clamped to 0..1), channel by channel, rounding halves away
// from zero.
Color mixColor(Color a, Color b, double t);

}  // namespace qv::host
