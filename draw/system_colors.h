// High contrast: the system colours a user who turned it on draws everything with, the palette
// both programs build from them, and the one process-wide record of whether it is on.
#pragma once

#include <optional>

#include "draw/theme_colors.h"

namespace qv {

// The system colours a drawn window takes in high contrast, read from the system.
struct SystemColors {
  Color window, windowText, highlight, highlightText, buttonFace, grayText, hotLight;
  friend bool operator==(const SystemColors&, const SystemColors&) = default;
};

// Every role from the system colours: surfaces in the window colour, text (secondary text too) and
// borders in the window text colour, the accent in the highlight colour (its text in the highlight
// text colour), soft fills and tracks in the button face colour, what is unavailable in the grey
// text colour, hover and the hint in the hot-light colour.
Palette highContrastPalette(const SystemColors& c);

// The system colours while high contrast is on, none while it is off. Both programs read the
// system at start and again when it says its settings or colours changed; every palette is
// built from this record, the one place where high contrast enters.
const std::optional<SystemColors>& highContrast();
// True when the record changed.
bool setHighContrast(std::optional<SystemColors> colors);

// The palette to draw with: the high-contrast one while high contrast is on, else the theme's.
Palette shownPalette(const Palette& themed);

}  // namespace qv
