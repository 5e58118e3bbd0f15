#include "host/ui/date_planner.h"

#include <algorithm>
#include <iterator>

#include "common/clock.h"
#include "common/local_time.h"
#include "draw/colors.h"
#include "draw/dpi.h"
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

// The words drawn by the pickers and on the buttons, which a screen reader reads as their names.
constexpr std::string_view kDateLabel = "结束日期", kTimeLabel = "结束时间";
constexpr std::string_view kCancelText = "取消", kApplyText = "应用并开始倒数";
}  // namespace

PlannerButton datePlannerButtonAt(Rect client, Point p) {
  const DatePlannerLayout l = datePlannerLayout(client);
  if (inside(l.apply, p)) return PlannerButton::Apply;
  if (inside(l.cancel, p)) return PlannerButton::Cancel;
  return PlannerButton::None;
}

bool pressDatePlanner(DatePlannerState& s, Rect client, Point p) {
  const PlannerButton under = datePlannerButtonAt(client, p);
  s.focusShown = false;
  if (under != PlannerButton::None) s.focus = under == PlannerButton::Apply ? PlannerStop::Apply : PlannerStop::Cancel;
  return holdButton(s.pressed, under);
}

PlannerButton releaseDatePlanner(DatePlannerState& s, Rect client, Point p) {
  return releaseButton(s.pressed, datePlannerButtonAt(client, p));
}

// [SECTION] Keyboard

PlannerAction plannerKey(DatePlannerState& s, PlannerStop at, PlannerKey key) {
  switch (key) {
    case PlannerKey::Tab:
    case PlannerKey::ShiftTab: {
      constexpr auto n = std::ptrdiff_t(std::size(kPlannerTabOrder));
      const std::ptrdiff_t i = std::ranges::find(kPlannerTabOrder, at) - std::begin(kPlannerTabOrder);
      const bool back = key == PlannerKey::ShiftTab;
      // From nowhere, the first (last) stop.
      s.focus = kPlannerTabOrder[size_t(i == n ? (back ? n - 1 : 0) : (i + (back ? n - 1 : 1)) % n)];
      s.focusShown = true;
      return PlannerAction::Focus;
    }
    case PlannerKey::Enter:
    case PlannerKey::Space:
      if (at == PlannerStop::Cancel || at == PlannerStop::Apply) {
        s.focusShown = true;
        return at == PlannerStop::Cancel ? PlannerAction::Cancel : PlannerAction::Apply;
      }
      return key == PlannerKey::Enter ? PlannerAction::Apply : PlannerAction::None;
    case PlannerKey::Escape: return PlannerAction::Cancel;
  }
  return PlannerAction::None;
}

PlannerStop plannerRing(const DatePlannerState& s) { return s.focusShown ? s.focus : PlannerStop::None; }

// [SECTION] Paint

void paintDatePlanner(Painter& p, Rect client, const Palette& pal, PlannerButton pressed, PlannerStop ring) {
  constexpr int32_t kPanelRadius = 22, kBoxRadius = 10;
  constexpr double kCancelPressedMix = 0.12, kApplyPressedMix = 0.18;
  constexpr uint32_t kLeft = textflags::kLineLeftMiddle;
  static_assert(kLeft == 0x24);
  const DatePlannerLayout l = datePlannerLayout(client);
  p.fillCell(client, pal.panel);
  p.fillRound(l.frame, pal.panel, pal.line, kPanelRadius);
  p.fillCell(l.accentBar, pal.accent);
  p.drawText(kDatePlannerTitle, l.title, DatePlannerFont::Title, pal.text, kLeft);
  p.drawText("倒计时会精确显示剩余的天、小时、分钟和秒", l.subtitle, DatePlannerFont::Subtitle, pal.muted, kLeft);
  p.drawText(kDateLabel, l.dateLabel, DatePlannerFont::Label, pal.muted2, kLeft);
  p.drawText(kTimeLabel, l.timeLabel, DatePlannerFont::Label, pal.muted2, kLeft);
  const Color ringColor = hostFocusRingColor(pal);
  // A focused picker's frame is its ring, as on an input box; a button's ring is outside it.
  constexpr int32_t kOnEdge = kFocusRingGap + kFocusRingWidth;
  for (const auto& [box, stop] : {std::pair{l.dateBox, PlannerStop::Date}, std::pair{l.timeBox, PlannerStop::Time}}) {
    if (ring == stop)
      paintFocusRing(p, {box.Left + kOnEdge, box.Top + kOnEdge, box.Right - kOnEdge, box.Bottom - kOnEdge},
                     kBoxRadius - kOnEdge, ringColor, pal.edit);
    else
      p.fillRound(box, pal.edit, pal.line, kBoxRadius);
  }
  if (ring == PlannerStop::Cancel) paintFocusRing(p, l.cancel, kBoxRadius, ringColor, pal.panel);
  if (ring == PlannerStop::Apply) paintFocusRing(p, l.apply, kBoxRadius, ringColor, pal.panel);

  const Color cancelFill =
      pressed == PlannerButton::Cancel ? pressedFill(pal, pal.card2, pal.accent, kCancelPressedMix) : pal.card2;
  p.fillRound(l.cancel, cancelFill, pal.line, kBoxRadius);
  p.drawText(kCancelText, l.cancel, DatePlannerFont::Button, pal.text, hosttext::kCentered);

  const Color applyFill =
      pressed == PlannerButton::Apply ? pressedFill(pal, pal.accent, pal.bg, kApplyPressedMix) : pal.accent;
  p.fillRound(l.apply, applyFill, applyFill, kBoxRadius);
  p.drawText(kApplyText, l.apply, DatePlannerFont::Button, textOnAccent(pal, applyFill), hosttext::kCentered);
}

// [SECTION] What a screen reader is told

AccessTree datePlannerAccessTree(Rect client, PlannerStop at, const PlannerPickers& pickers, int32_t dpi) {
  const DatePlannerLayout l = datePlannerLayout(client);
  const auto shown = [](const PickerTime& t, auto format) {
    return t.year == 0 ? std::string() : format(LocalTime{.year = t.year, .month = t.month, .day = t.day,
                                                         .hour = t.hour, .minute = t.minute, .second = t.second});
  };
  const auto node = [&](PlannerStop stop) {
    switch (stop) {
      case PlannerStop::Date:
        return AccessNode{.role = AccessRole::DropList,
                          .name = std::string(kDateLabel),
                          .r = scaleRect(l.datePicker, dpi),
                          .window = pickers.dateWindow,
                          .value = shown(pickers.date, formatDate),
                          .key = "date"};
      case PlannerStop::Time:
        return AccessNode{.role = AccessRole::SpinButton,
                          .name = std::string(kTimeLabel),
                          .r = scaleRect(l.timePicker, dpi),
                          .window = pickers.timeWindow,
                          .value = shown(pickers.time, formatTime),
                          .key = "time"};
      default: {
        const PlannerButton b = stop == PlannerStop::Cancel ? PlannerButton::Cancel : PlannerButton::Apply;
        return AccessNode{.role = AccessRole::PushButton,
                          .name = std::string(b == PlannerButton::Cancel ? kCancelText : kApplyText),
                          .r = scaleRect(b == PlannerButton::Cancel ? l.cancel : l.apply, dpi),
                          .key = std::string(plannerButtonKey(b))};
      }
    }
  };
  AccessTree tree;
  for (const PlannerStop stop : kPlannerTabOrder) {
    if (stop == at) tree.focused = int32_t(tree.nodes.size());
    tree.nodes.push_back(node(stop));
  }
  return tree;
}

namespace {
constexpr std::pair<PlannerButton, std::string_view> kPlannerKeys[] = {{PlannerButton::Apply, "apply"},
                                                                       {PlannerButton::Cancel, "cancel"}};
}  // namespace

std::string_view plannerButtonKey(PlannerButton b) { return keyOfButton(kPlannerKeys, b); }

PlannerButton plannerButtonOfKey(std::string_view key) { return buttonOfKey(kPlannerKeys, key, PlannerButton::None); }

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
