#include "host/ui/date_planner.h"

#include "common/clock.h"
#include "common/local_time.h"
#include "host/ui/command.h"

namespace qv::host {

// [SECTION] Layout

DatePlannerLayout datePlannerLayout(Rect c) {
  const int32_t R = c.Right, B = c.Bottom;
  // Left column: date; right column: time. Each label sits over a frame that holds the picker
  // control 4 pixels inside it.
  constexpr int32_t kDateX = 28, kTimeX = 334, kColumnW = 278;
  constexpr int32_t kLabelTop = 70, kLabelBottom = 92;
  constexpr int32_t kPickerTop = 94, kPickerH = 34, kBoxInset = 4;
  constexpr int32_t kTextLeft = 40, kTextRightInset = 30;
  // The buttons hang from the bottom-right corner.
  constexpr int32_t kButtonTopUp = 60, kButtonBottomUp = 20;
  constexpr int32_t kCancelLeftIn = 320, kCancelRightIn = 214, kApplyLeftIn = 202, kApplyRightIn = 24;
  const Rect datePicker{kDateX, kPickerTop, kDateX + kColumnW, kPickerTop + kPickerH};
  const Rect timePicker{kTimeX, kPickerTop, kTimeX + kColumnW, kPickerTop + kPickerH};
  const auto around = [](Rect r) {
    return Rect{r.Left - kBoxInset, r.Top - kBoxInset, r.Right + kBoxInset, r.Bottom + kBoxInset};
  };
  return {
      .frame = {1, 1, R - 1, B - 1},
      .accentBar = {24, 24, 28, 58},
      .title = {kTextLeft, 15, R - kTextRightInset, 48},
      .subtitle = {kTextLeft, 45, R - kTextRightInset, 69},
      .dateLabel = {kDateX, kLabelTop, kDateX + kColumnW, kLabelBottom},
      .timeLabel = {kTimeX, kLabelTop, kTimeX + kColumnW, kLabelBottom},
      .dateBox = around(datePicker),
      .timeBox = around(timePicker),
      .datePicker = datePicker,
      .timePicker = timePicker,
      .cancel = {R - kCancelLeftIn, B - kButtonTopUp, R - kCancelRightIn, B - kButtonBottomUp},
      .apply = {R - kApplyLeftIn, B - kButtonTopUp, R - kApplyRightIn, B - kButtonBottomUp},
  };
}

Rect datePlannerCancelRect(Rect client) { return datePlannerLayout(client).cancel; }
Rect datePlannerApplyRect(Rect client) { return datePlannerLayout(client).apply; }

namespace {
bool inside(Rect r, Point p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }
}  // namespace

PlannerButton datePlannerButtonAt(Rect client, Point p) {
  const DatePlannerLayout l = datePlannerLayout(client);
  if (inside(l.apply, p)) return PlannerButton::Apply;
  if (inside(l.cancel, p)) return PlannerButton::Cancel;
  return PlannerButton::None;
}

bool pressDatePlanner(DatePlannerState& s, Rect client, Point p) {
  return holdButton(s.pressed, datePlannerButtonAt(client, p));
}

PlannerButton releaseDatePlanner(DatePlannerState& s, Rect client, Point p) {
  return releaseButton(s.pressed, datePlannerButtonAt(client, p));
}

// [SECTION] Paint

void paintDatePlanner(Painter& p, Rect client, const Palette& pal, PlannerButton pressed) {
  constexpr int32_t kPanelRadius = 22, kBoxRadius = 10;
  constexpr double kCancelPressedMix = 0.12, kApplyPressedMix = 0.18;
  constexpr uint32_t kLeft = textflags::kLineLeftMiddle;
  static_assert(kLeft == 0x24);
  const DatePlannerLayout l = datePlannerLayout(client);
  p.fillCell(client, pal.panel);
  p.fillRound(l.frame, pal.panel, pal.line, kPanelRadius);
  p.fillCell(l.accentBar, pal.accent);
  p.drawText("选择日期与结束时间", l.title, DatePlannerFont::Title, pal.text, kLeft);
  p.drawText("倒计时会精确显示剩余的天、小时、分钟和秒", l.subtitle, DatePlannerFont::Subtitle, pal.muted, kLeft);
  p.drawText("结束日期", l.dateLabel, DatePlannerFont::Label, pal.muted2, kLeft);
  p.drawText("结束时间", l.timeLabel, DatePlannerFont::Label, pal.muted2, kLeft);
  p.fillRound(l.dateBox, pal.edit, pal.line, kBoxRadius);
  p.fillRound(l.timeBox, pal.edit, pal.line, kBoxRadius);

  const Color cancelFill =
      pressed == PlannerButton::Cancel ? mixColor(pal.card2, pal.accent, kCancelPressedMix) : pal.card2;
  p.fillRound(l.cancel, cancelFill, pal.line, kBoxRadius);
  p.drawText("取消", l.cancel, DatePlannerFont::Button, pal.text, hosttext::kCentered);

  const Color applyFill = pressed == PlannerButton::Apply ? mixColor(pal.accent, pal.bg, kApplyPressedMix) : pal.accent;
  p.fillRound(l.apply, applyFill, applyFill, kBoxRadius);
  p.drawText("应用并开始倒数", l.apply, DatePlannerFont::Button, contrastText(applyFill), hosttext::kCentered);
}

// [SECTION] Values

PickerTime timeToSystemTime(int64_t instantMs) {
  const LocalTime t = toLocal(instantMs);
  return {.year = uint16_t(t.year),
          .month = uint16_t(t.month),
          .day = uint16_t(t.day),
          .hour = uint16_t(t.hour),
          .minute = uint16_t(t.minute),
          .second = uint16_t(t.second)};
}

Result<int64_t> systemTimeToTarget(const PickerTime& date, const PickerTime& time) {
  constexpr uint16_t kFirstYear = 2000;
  constexpr char kInvalid[] = "请选择有效日期";
  if (date.year < kFirstYear || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
    return fail(kInvalid);
  const LocalTime at{.year = date.year,
                     .month = date.month,
                     .day = date.day,
                     .hour = time.hour,
                     .minute = time.minute,
                     .second = time.second};
  // A day past the month's end rolls into the next month; a time the clocks skip is refused
  // with its reason, as the command line refuses it.
  return fromLocal(at);
}

int64_t defaultDeadline(int64_t nowMs) {
  constexpr int kDeadlineHour = 18;
  LocalTime t = toLocal(nowMs);
  t.hour = kDeadlineHour;
  t.minute = t.second = 0;
  if (const Result<int64_t> today = fromLocal(t); today && *today > nowMs) return *today;
  ++t.day;  // rolls into the next month or year
  // Only a date the platform cannot represent has no next evening; a day ahead stands in.
  return fromLocal(t).value_or(nowMs + kDayMs);
}

int64_t initialPlannerTarget(int64_t lastDeadline, int64_t nowMs) {
  return lastDeadline > nowMs ? lastDeadline : defaultDeadline(nowMs);
}

// [SECTION] Applying

Status applyDatePlanner(App& app, const DatePlannerIo& io) {
  const Result<int64_t> target = io.chosen();
  if (!target) return std::unexpected(target.error());
  if (Status started = startDeadline(app, *target, io.saveConfig); !started) return started;
  io.hide();
  return {};
}

}  // namespace qv::host
