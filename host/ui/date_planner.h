// The date planner without the platform: its layout, buttons and paint, the pickers' values as
// instants, and applying a chosen deadline to the core. The window and the picker controls are in
// date_planner_win32.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/error.h"
#include "draw/accessible.h"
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
// the button to act on, only when the release is over the button that was pressed. A press hides
// the focus ring, and the keyboard goes on from a pressed button.
bool pressDatePlanner(DatePlannerState& s, Rect client, Point p);
PlannerButton releaseDatePlanner(DatePlannerState& s, Rect client, Point p);

// ---- Keyboard ----

// Tab goes date, time, cancel, apply: the pickers from the left, then the buttons from the left.
inline constexpr PlannerStop kPlannerTabOrder[] = {PlannerStop::Date, PlannerStop::Time, PlannerStop::Cancel,
                                                   PlannerStop::Apply};
enum class PlannerKey : uint8_t { Tab, ShiftTab, Enter, Space, Escape };
enum class PlannerAction : uint8_t { None, Focus, Apply, Cancel };
// A key anywhere in the planner, with the keyboard at `at` (a picker when it has the system's
// focus, else s.focus). Tab and Shift+Tab move s.focus round kPlannerTabOrder and show the ring
// (Focus: give the system's focus to its stop). Enter presses the focused button, else applies;
// Space presses the focused button, else it is the picker's; Escape cancels. None: the key is
// not the planner's.
PlannerAction plannerKey(DatePlannerState& s, PlannerStop at, PlannerKey key);
// Where the focus ring shows: the focus while a key was used since the last click.
PlannerStop plannerRing(const DatePlannerState& s);

enum class DatePlannerFont : uint8_t { Title, Subtitle, Label, Button };
inline constexpr HostFont kDatePlannerFonts[] = {{-19, 600}, {-12, 400}, {-12, 500}, {-13, 600}};
// The picker controls' own font, made once with the planner.
inline constexpr HostFont kDatePickerFont = {-14, 500};
// `ring`: the button ringed, or the picker whose frame is drawn as the ring.
void paintDatePlanner(Painter& p, Rect client, const Palette& pal, PlannerButton pressed,
                      PlannerStop ring = PlannerStop::None);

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

// ---- What a screen reader is told ----

// What the planner's window is called, its drawn title.
inline constexpr std::string_view kDatePlannerTitle = "选择日期与结束时间";

// The two picker controls: their windows, which hold the keyboard while a picker is used, and
// what each shows (a year of 0: nothing could be read).
struct PlannerPickers {
  uintptr_t dateWindow = 0, timeWindow = 0;
  PickerTime date, time;
};
// The planner's nodes at `dpi`, in Tab order: the two pickers, which the planner answers for
// (named by the labels over them, the chosen date "2026-12-16" and time "18:00:00" as values, a
// drop-down date field and a stepped time field), and the two buttons as drawn; `at` is focused
// while the planner has the keyboard. A button's node carries its key (plannerButtonKey), by which
// a screen reader's press finds it.
AccessTree datePlannerAccessTree(Rect client, PlannerStop at, const PlannerPickers& pickers, int32_t dpi);
std::string_view plannerButtonKey(PlannerButton b);
// The button of a node's key; None for any other.
PlannerButton plannerButtonOfKey(std::string_view key);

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
