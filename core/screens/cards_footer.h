// The info card row under the countdown and the footer row of command buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/canvas/widgets.h"

namespace qv {

// The three facts of the card row; an instant that is not set reads as one em dash.
struct InfoTexts {
  std::string plan, start, end;
};
InfoTexts infoTexts();

// Fill and text colour of the reminder button for a reminder level; unknown levels look like off.
struct ReminderColors {
  Color fill, text;
};
ReminderColors reminderColors(int64_t level, const Palette& p);

// The three cards side by side in r, and what a screen reader reads of each: its label and value.
std::array<Rect, 3> infoCardRects(Rect r);
std::array<ReadText, 3> infoCardReadTexts(Rect r);
void drawInfoCards(Canvas& c, Rect r);
// Draws start, pause, resume, reset and reminder into r and registers their regions.
void drawFooterButtons(Canvas& c, Rect r);

}  // namespace qv
