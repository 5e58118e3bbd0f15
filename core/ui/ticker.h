// The ticker: run by the window's 200 ms timer, shown or hidden. It keeps the header clock,
// steps the automatic theme, repaints what changes with each displayed second (only those
// rectangles, not the whole frame), sends the early reminder and the end notice, keeps the
// countdown shown on the taskbar and in the notification area, turns what the save and
// autostart workers report into notices, and takes countdown.json once another program that held
// it at start lets it go.
#pragma once

#include <cstdint>

namespace qv {

inline int64_t lastClockSec = -1;    // Unix second of the header clock (currentClock)
inline int64_t lastVisibleSec = -1;  // last whole remaining second painted
inline bool saveFailureShown = false;  // the notice that changes cannot be saved is the latest
inline bool heldFileShown = false;     // the user was told that countdown.json is held

inline constexpr int64_t kReminderLevelHour = 1, kReminderLevelDay = 2;

void timerTick();

}  // namespace qv
