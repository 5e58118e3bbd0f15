// The screens' operations that the window and the dispatcher call. They are defined with the
// screens (frame, settings page, colour picker).
#pragma once

#include <cstdint>

#include "core/canvas/widgets.h"

namespace qv {

// Header and the current screen, registering every region in c.hits.
void drawFrame(Canvas& c);
// Opens the colour picker on the accent (1) or the hint (2) colour.
void openPicker(int64_t target);
// Stores the picker's colour as the custom theme.
void applyPicker();

}  // namespace qv
