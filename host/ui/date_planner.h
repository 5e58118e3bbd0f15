// The date planner without the platform: its layout, buttons and paint, the pickers' values as
// instants, and applying a chosen deadline to the core. The window and the picker controls are in
// date_planner_win32.cpp.
#pragma once

#include <cstdint>
#include <functional>

#include "common/error.h"
#include "draw/painter.h"
#include "host/model/palette.h"
#include "host/ui/app.h"
#include "host/ui/draw_helpers.h"

namespace qv::host {

// ---- Layout ----

inline constexpr int32_t kDatePlannerW = 640, kDatePlannerH = 220;

// Every rectangle of the planner for a client area, in client pixels. The buttons are half-open
// and hang from the right and bottom edges; the rest is fixed.
struct DatePlannerLayout {
  Rect frame;      // the rounded panel
  Rect accentBar;  // left of the title
  Rect title, subtitle;
  Rect dateLabel, timeLabel;
  Rect dateBox, timeBox;        // frames behind the pickers
  Rect datePicker, timePicker;  // the picker controls
  Rect cancel, apply;
};
DatePlannerLayout datePlannerLayout(Rect client);
Rect datePlannerCancelRect(Rect client);
Rect datePlannerApplyRect(Rect client);

// Apply is tested first; none outside both.
PlannerButton datePlannerButtonAt(Rect client, Point p);
// A press over a button holds it (true: capture the mouse); a release ends the hold and gives
// the button to act on, only when the release is over the button that was pressed.
bool pressDatePlanner(DatePlannerState& s, Rect client, Point p);
PlannerButton releaseDatePlanner(DatePlannerState& s, Rect client, Point p);

enum class DatePlannerFont : uint8_t { Title, Subtitle, Label, Button };
inline constexpr HostFont kDatePlannerFonts[] = {{-19, 600}, {-12, 400}, {-12, 500}, {-13, 600}};
// The picker controls' own font, made once with the planner.
inline constexpr HostFont kDatePickerFont = {-14, 500};
void paintDatePlanner(Painter& p, Rect client, const Palette& pal, PlannerButton pressed);

// ---- Values ----

// The picker controls' value record: the platform's date-and-time record, field for field.
struct PickerTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
  friend bool operator==(const PickerTime&, const PickerTime&) = default;
};
// The local time of an instant, day of week and milliseconds 0.
PickerTime timeToSystemTime(int64_t instantMs);
// The date of one picker with the time of the other, in local time; a day past the month's end
// rolls into the next month.
Result<int64_t> systemTimeToTarget(const PickerTime& date, const PickerTime& time);

// 18:00 local time on the day of `nowMs` if that is still ahead, else 18:00 the next day.
int64_t defaultDeadline(int64_t nowMs);
// What the pickers offer when the planner is made: the last applied deadline while it is ahead.
int64_t initialPlannerTarget(int64_t lastDeadline, int64_t nowMs);

// ---- Applying ----

// What applying needs besides the core.
struct DatePlannerIo {
  std::function<Result<int64_t>()> chosen;             // the pickers' instant
  std::function<void(const AddonConfig&)> saveConfig;  // stores the add-on settings
  std::function<void()> hide;                          // hides the planner
};

// Starts the pickers' instant as the core's precise deadline (startDeadline, as a --for command
// does), then hides the planner. The first failure is returned; the planner stays then.
Status applyDatePlanner(App& app, const DatePlannerIo& io);

}  // namespace qv::host
