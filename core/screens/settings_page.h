// The settings page: appearance, data and recovery, window and system switches, and the way
// back; the colour picker takes the place of its cards while open.
#pragma once

#include <string_view>

#include "core/canvas/widgets.h"

namespace qv {

void drawSettingsPage(Canvas& c, bool wide);
// One choice of a yes/no switch; always enabled. A screen reader hears the switch's question
// (its row's label, drawn beside) before the choice's label.
void drawRadio(Canvas& c, std::string_view id, std::string_view question, std::string_view label, Rect r,
               bool chosen);

}  // namespace qv
