// The colour picker for the custom theme's two colours, in HSV (hue in degrees, saturation and
// value in 0..1), shown on the settings page in place of its cards.
#pragma once

#include <cstdint>
#include <string>

#include "core/canvas/widgets.h"

namespace qv {

Color hsvToColor(double h, double s, double v);

struct Hsv {
  double h, s, v;
};
Hsv colorToHSV(Color c);

// "#RRGGBB" in upper-case hexadecimal.
std::string colorHex(Color c);

// target 1 edits CustomAccent, 2 CustomHint. Opens the settings page too.
void openPicker(int64_t target);
// Stores the current colour, switches to the custom theme and closes the picker.
void applyPicker();

void drawPicker(Canvas& c, bool wide);

}  // namespace qv
