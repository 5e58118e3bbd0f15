// The screens of the core: every function draws from the model into the frame's canvas and
// registers its clickable regions as it draws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/canvas/widgets.h"
#include "core/screens/cards_footer.h"
#include "core/screens/fullscreen_view.h"
#include "core/screens/picker.h"
#include "core/screens/settings_page.h"
#include "draw/basics.h"

namespace qv {

// The whole frame: the header, then the settings page, the fullscreen view or the normal view.
void drawFrame(Canvas& c);

// The band on top of every screen; c.wide moves it to the fullscreen view's columns.
void drawHeader(Canvas& c);
// The header's clock line, drawn while the clock is shown.
Rect clockLineRect(bool wide);
// The header's status pill ("进行中", "已暂停" …).
Rect statusPillRect(bool wide);

// The normal window below the header: goal card, mode tabs and module, countdown panel, footer.
void drawNormalMain(Canvas& c);
// What a screen reader reads of the countdown in view, in reading order: the goal and its mode
// (the normal view's goal card, or the fullscreen panel's title), then countdownReadTexts. None
// while the settings page covers it.
std::vector<ReadText> mainReadTexts(bool wide);
// The countdown panel's texts: the time left in the four boxes (spokenRemaining, over the four
// boxes), the progress and the three info cards with their values.
std::vector<ReadText> countdownReadTexts(bool hero);
// The mode name of the goal card's pill.
std::string_view displayModeName();

// The three mode tabs with the first one's top-left corner at (left, top); only usable while
// nothing is started.
void drawModeTabs(Canvas& c, int32_t left, int32_t top);
// The module of the selected tab.
void drawSelectedModule(Canvas& c, bool wide);
// The three mode modules, in the settings card (wide false) or the fullscreen dock (wide true).
void drawDayModule(Canvas& c, bool wide);
void drawHourModule(Canvas& c, bool wide);
void drawPreciseModule(Canvas& c, bool wide);
void drawHourTrack(Canvas& c, bool wide);
Rect hourTrackRect(bool wide);

// The countdown card with its four time boxes, progress bar and info cards; hero is the
// fullscreen view's large form.
void drawCountdownPanel(Canvas& c, Rect r, bool hero);
// The progress bar in r and its two captions above it.
void drawProgress(Canvas& c, Rect r);
// Completed share of the planned total, 0 to 100, and as the panel shows it ("12.34%").
double progressPct();
std::string progressText();

// What a running countdown changes on the screen in view when its displayed second moves on: the
// four numbers, the percentage and the bar of the panel. None while the settings page hides it;
// the status pill and every other text stay as they are until the run ends.
std::vector<Rect> countdownSecondRects(bool wide);

}  // namespace qv
