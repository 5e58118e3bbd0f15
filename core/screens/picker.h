// The colour picker for the custom theme's two colours, in HSV (hue in degrees, saturation and
// value in 0..1), shown on the settings page in place of its cards.
#pragma once

#include <cstdint>
#include <string>

#include "core/canvas/widgets.h"
#include "core/model/shared.h"

namespace qv {

Color hsvToColor(double h, double s, double v);

struct Hsv {
  double h, s, v;
};
Hsv colorToHSV(Color c);

// "#RRGGBB" in upper-case hexadecimal.
std::string colorHex(Color c);

// The saturation-value field: its left edge in the normal and the wide view, and its width.
inline constexpr int32_t kPickerLeft = 75, kPickerLeftWide = 150, kPickerFieldWidth = 600;
inline constexpr int32_t pickerLeft(bool wide) { return wide ? kPickerLeftWide : kPickerLeft; }
// The field and the hue bar are drawn and registered from y 350, 320 high, while the drags read
// the pointer over y 335, 315 high: the drags keep the response the picker has always had (full
// value reached 15 above the field, zero 20 above its bottom) without moving what is drawn.
inline constexpr int32_t kPickerFieldTop = 350, kPickerFieldHeight = 320;
inline constexpr int32_t kPickerDragTop = 335, kPickerDragHeight = 315;

// Opens the picker on the target's colour, and the settings page too.
void openPicker(PickerTarget target);
// Stores the current colour, switches to the custom theme and closes the picker.
void applyPicker();

void drawPicker(Canvas& c, bool wide);

}  // namespace qv
