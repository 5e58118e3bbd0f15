// [SECTION] Normal view: goal card, settings card with the mode tabs, panel and footer strip.
// [SECTION] Mode modules: days, hours with the track, precise deadline; normal and wide layouts.
#include <algorithm>
#include <array>
#include <string>

#include "common/error.h"
#include "common/local_time.h"
#include "core/extension/extension.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/model/titles.h"
#include "core/screens/countdown_panel.h"
#include "core/screens/screens.h"

namespace qv {

namespace {

using namespace textflags;

// ---- Normal view ----

constexpr Rect kGoalCard{43, 132, 1117, 201};
constexpr Rect kGoalMark{58, 147, 63, 187};
constexpr Rect kGoalCaption{78, 145, 300, 164};
constexpr Rect kGoalTitle{78, 165, 820, 194};
constexpr Rect kModePill{920, 149, 1090, 184};
// The normal module layouts have to fit inside this card. The planner button is the lowest of
// them, ending at y 400 against the card's 405.
constexpr Rect kSettingsCard{43, 218, 1117, 405};
constexpr Rect kSettingsTitle{60, 231, 200, 258};
constexpr Rect kSettingsHint{760, 232, 1090, 254};
constexpr Rect kFooterStrip{43, 783, 1117, 858};
constexpr Rect kFooterButtons{60, 797, 1100, 844};
constexpr int32_t kCardRadius = 16, kMarkRadius = 3, kModePillRadius = 9, kFooterRadius = 15;

// Tab rectangles relative to the first tab's top-left corner.
struct ModeTab {
  std::string_view id, label, mode;
  Rect r;
};
// drawModeTabs adds its origin to each rectangle: from (205, 224) the hour tab covers x 300 to 400
// and y 224 to 260. mode is what gets compared with uiTab.
constexpr std::array<ModeTab, 3> kTabs{{
    {"tab_day", "按天", kModeDay, {0, 0, 80, 36}},
    {"tab_hour", "按小时", kModeHour, {95, 0, 195, 36}},
    {"tab_precise", "精确时间", kModePrecise, {210, 0, 330, 36}},
}};
constexpr int32_t kTabsLeft = 205, kTabsTop = 224;

// ---- Day module ----

struct DayLayout {
  // Presets are placed by arithmetic from presetLeft and presetStep rather than by one rectangle
  // each; presetBottom is an absolute y, not a height.
  Rect input;
  int32_t presetLeft, presetStep, presetTop, presetWidth, presetBottom;
  Rect planner;
};
constexpr DayLayout kDayNormal{{140, 301, 335, 345}, 500, 90, 304, 78, 344, {120, 358, 1040, 400}};
constexpr DayLayout kDayWide{{235, 719, 430, 761}, 755, 100, 720, 86, 760, {170, 765, 1430, 811}};
// Each value also forms its button's id ("day_7"), so a duplicate would produce two buttons with
// one id. The layouts leave room for six.
constexpr std::array<int64_t, 6> kDayPresets{0, 7, 15, 30, 60, 100};

// ---- Hour module ----

struct HourLayout {
  // Both constants fill the members by position. The first four share one type, so reordering them
  // would swap rectangles without a compile error.
  Rect minus, input, plus, hint;
  uint32_t hintFlags;
};
constexpr HourLayout kHourNormal{
    {100, 303, 148, 345}, {160, 301, 300, 345}, {312, 303, 360, 345}, {480, 365, 1085, 387}, kLineCenterTop};
constexpr HourLayout kHourWide{
    {220, 719, 270, 761}, {285, 719, 425, 761}, {440, 719, 490, 761}, {620, 777, 1455, 801}, kLineCentered};
constexpr Rect kTrackNormal{500, 317, 1065, 327};
constexpr Rect kTrackWide{660, 731, 1415, 741};
// The side margin of 24 covers the 18 that a tick label reaches past the bar's end, and the 30
// below covers kTickBottom at 28. Enlarging the labels means enlarging these too.
constexpr int32_t kGrabSide = 24, kGrabBelow = 30;
constexpr int32_t kTrackRadius = 5;
constexpr int32_t kKnobHalf = 10, kKnobAbove = 15, kKnobBelow = 5;
constexpr int32_t kTickHalf = 18, kTickTop = 10, kTickBottom = 28;
// Hours, not pixels: drawHourTrack scales them by kMaxHours, so a tick above that limit would land
// to the right of the bar.
constexpr std::array<int64_t, 5> kTicks{0, 6, 12, 18, 24};

// ---- Precise module ----

struct PreciseLayout {
  // Initialised by position, with long runs of equal types, so keep the order of the members and
  // of both constants in step. Only quickLeft is given for the quick buttons; the others follow
  // from their widths and quickGap.
  Rect date, hh, mm, ss, apply, clear, caption;
  uint32_t captionFlags;
  int32_t quickLeft, quickGap, quickTop, quickBottom;
  Rect hint;
};
constexpr PreciseLayout kPreciseNormal{{70, 301, 265, 345},   {295, 301, 350, 345}, {365, 301, 420, 345},
                                       {435, 301, 490, 345},  {505, 302, 620, 344}, {628, 302, 682, 344},
                                       {690, 278, 1105, 298}, kLineCenterTop,       756,
                                       8,                     304,                  342,
                                       {80, 365, 1095, 387}};
constexpr PreciseLayout kPreciseWide{{145, 719, 340, 761},   {370, 719, 428, 761}, {440, 719, 498, 761},
                                     {510, 719, 568, 761},   {590, 719, 740, 761}, {752, 719, 818, 761},
                                     {850, 693, 1440, 714},  kLineCentered,        1000,
                                     12,                     721,                  759,
                                     {150, 778, 1450, 801}};

// readName: what a screen reader hears for a label that is only a figure.
struct QuickTarget {
  // An empty readName is for a label that already makes sense when spoken, as with the first
  // entry.
  std::string_view id, label, readName;
  int32_t width;
};
constexpr std::array<QuickTarget, 6> kQuickTargets{{
    {"qtom", "读取当前时间", {}, 110},
    {"q1", "+1", "截止时间设为 1 小时后", 38},
    {"q3", "+3", "截止时间设为 3 小时后", 38},
    {"q6", "+6", "截止时间设为 6 小时后", 38},
    {"q12", "+12", "截止时间设为 12 小时后", 38},
    {"q24", "+24", "截止时间设为 24 小时后", 38},
}};
constexpr std::string_view kWheelHint = "滚轮可微调时 / 分 / 秒 · 点击应用精确时间，再点击开始计时";
constexpr std::string_view kFrozenHint = "预览已冻结 · 点击应用精确时间，再点击开始计时";

// Returns an empty view for an unknown mode, which displayModeName uses as its signal to try the
// next source. The names are literals, so the views stay valid.
std::string_view modeName(std::string_view mode) {
  if (mode == kModeDay) return "按天";
  if (mode == kModeHour) return "按小时";
  if (mode == kModePrecise) return "精确截止";
  return "";
}

}  // namespace

// A started countdown is named by its stored mode, whatever tab is selected. Before a start, or
// when the stored mode is unknown, the selected tab names it, and the fixed text is the last
// resort.
std::string_view displayModeName() {
  std::string_view name;
  if (st.Started) name = modeName(textView(st.Mode));
  if (name.empty()) name = modeName(textView(uiTab));
  return name.empty() ? "未设置" : name;
}

std::vector<ReadText> mainReadTexts(bool wide) {
  if (settingsOpen) return {};
  // The fullscreen view shows the goal as its panel's title, and no mode.
  const Rect goal = wide ? countdownPanelLayout(countdownPanelRect(true), true).title : kGoalTitle;
  // The goal and mode go in first and the panel's texts are appended, because the order of the
  // vector is the reading order.
  std::vector<ReadText> out{{"goal", "当前目标：" + displayGoalTitle(), goal}};
  if (!wide) out.push_back({"mode", "当前模式：" + std::string(displayModeName()), kModePill});
  const std::vector<ReadText> panel = countdownReadTexts(wide);
  out.insert(out.end(), panel.begin(), panel.end());
  // A refused date is read where the precise module draws it, among the texts from top to bottom.
  const std::string_view tab = textView(uiTab);
  // Tests for neither day nor hour instead of for precise, matching the fall-through in
  // drawSelectedModule. If the two differed, a refusal could be read without being drawn, or drawn
  // without being read.
  if (!dateRefusal.empty() && tab != kModeDay && tab != kModeHour) {
    const Rect hint = (wide ? kPreciseWide : kPreciseNormal).hint;
    // Finds the first text that ends lower than the hint. In the normal view the hint ends at 387,
    // so the goal (194) and mode (184) stay ahead of it. If nothing is lower, the result is end()
    // and the refusal is appended.
    const auto below = std::ranges::find_if(out, [&](const ReadText& t) { return t.r.Bottom > hint.Bottom; });
    out.insert(below, {"date_refusal", dateRefusal, hint});
  }
  return out;
}

// Works down the window card by card. Each card's fill comes before its contents, since a later
// fill would cover them.
void drawNormalMain(Canvas& c) {
  const Palette& p = c.p;
  c.dc.fillRound(kGoalCard, p.panel, p.line, kCardRadius);
  c.dc.fillRound(kGoalMark, p.accent, p.accent, kMarkRadius);
  c.dc.drawText("当前目标", kGoalCaption, FontId::Caption, p.muted, kLineTop);
  c.dc.drawText(displayGoalTitle(), kGoalTitle, FontId::Bold, p.text, kLineMiddleEllipsis);
  c.dc.fillRound(kModePill, p.accentSoft, p.accent, kModePillRadius);
  c.dc.drawText(std::string("当前 · ") + std::string(displayModeName()), kModePill, FontId::Small, p.text,
                kLineCentered);

  c.dc.fillRound(kSettingsCard, p.panel, p.line, kCardRadius);
  c.dc.drawText("设置倒计时", kSettingsTitle, FontId::Bold, p.text, kLineTop);
  c.dc.drawText("选择一种模式，其他设置自动收起", kSettingsHint, FontId::Small, p.hint, kLineRightTop);
  drawModeTabs(c, kTabsLeft, kTabsTop);
  // The rule lies 4 units under the tabs, which end at y 260 (224 + 36); moving kTabsTop means
  // moving this line as well.
  c.dc.drawLine(60, 264, 560, 264, p.line, 1);
  drawSelectedModule(c, false);

  drawCountdownPanel(c, countdownPanelRect(false), false);
  c.dc.fillRound(kFooterStrip, p.footer, p.line, kFooterRadius);
  drawFooterButtons(c, kFooterButtons);
}

// The highlight follows uiTab, the selected tab, not st.Mode, the stored mode; the two can differ
// until a choice is stored. Both views share this code and differ only in the origin.
void drawModeTabs(Canvas& c, int32_t left, int32_t top) {
  const std::string_view tab = textView(uiTab);
  for (const ModeTab& t : kTabs)
    drawTab(c, t.id, t.label, {left + t.r.Left, top + t.r.Top, left + t.r.Right, top + t.r.Bottom},
            tab == t.mode, !st.Started);
}

// Any tab value other than day or hour gets the precise module, so there is always one module on
// screen.
void drawSelectedModule(Canvas& c, bool wide) {
  const std::string_view tab = textView(uiTab);
  if (tab == kModeDay)
    drawDayModule(c, wide);
  else if (tab == kModeHour)
    drawHourModule(c, wide);
  else
    drawPreciseModule(c, wide);
}

// The input shows the draft while the preset highlight follows the stored st.Mode and st.Days, so
// changing dayDraft alone does not move the highlight.
void drawDayModule(Canvas& c, bool wide) {
  const DayLayout& l = wide ? kDayWide : kDayNormal;
  const bool editable = !st.Started;
  drawInput(c, "day", "自定义天数", std::to_string(dayDraft), l.input, editable);
  const std::string_view mode = textView(st.Mode);
  for (size_t i = 0; i < kDayPresets.size(); ++i) {
    const int64_t v = kDayPresets[i];
    // The sixth preset starts at 500 + 5 * 90 = 950 and ends at 1028 in the normal layout, with a
    // gap of 90 - 78 = 12 between neighbours.
    const int32_t x = l.presetLeft + int32_t(i) * l.presetStep;
    // The 0-day preset stands for "no mode chosen yet".
    const bool active = (mode == kModeDay && st.Days == v) || (v == 0 && noModeChosen());
    // int64_t is plain long on some platforms, so the cast is what makes the argument match %lld.
    drawButton(c, "day_" + std::to_string(v), strf("%lld天", static_cast<long long>(v)),
               {x, l.presetTop, x + l.presetWidth, l.presetBottom}, ButtonLook::Ghost, editable, active);
  }
  // The host opens its planner from here, so it stays usable while a countdown runs.
  const ExtensionBlock& ext = qvCoreShared.ext;
  // Id and label are read from the shared block at every draw, so the button follows whatever the
  // block holds at that moment.
  drawButton(c, blockText(ext.datePlannerId), blockText(ext.datePlannerLabel), l.planner, ButtonLook::Ghost, true,
             false);
}

// drawHourTrack takes its bar from here too, so code that turns a pointer position into hours
// should use this rectangle to agree with the drawn one.
Rect hourTrackRect(bool wide) { return wide ? kTrackWide : kTrackNormal; }

void drawHourModule(Canvas& c, bool wide) {
  const HourLayout& l = wide ? kHourWide : kHourNormal;
  const bool editable = !st.Started;
  // A sign alone says little when read aloud, so both step buttons pass a spoken name as the last
  // argument.
  drawButton(c, "hour_minus", "\u2212", l.minus, ButtonLook::Ghost, editable, false, "减少 1 小时");
  drawInput(c, "hour", "倒计时小时", std::to_string(hourDraft), l.input, editable);
  drawButton(c, "hour_plus", "+", l.plus, ButtonLook::Ghost, editable, false, "增加 1 小时");
  drawHourTrack(c, wide);
  c.dc.drawText("拖动滑轨按整小时吸附 · 也可使用 ±、滚轮或直接输入", l.hint, FontId::Small, c.p.hint, l.hintFlags);
}

void drawHourTrack(Canvas& c, bool wide) {
  const Palette& p = c.p;
  const auto [L, T, R, B] = hourTrackRect(wide);
  const int32_t w = R - L;
  // The grab area is larger than the bar and takes in the tick labels.
  const int64_t v = std::clamp<int64_t>(hourDraft, 0, kMaxHours);
  addHit(c, "hour_slider", {L - kGrabSide, T - kGrabSide, R + kGrabSide, B + kGrabBelow}, !st.Started,
         {AccessRole::Slider, "小时滑轨", false, std::to_string(v)});
  c.dc.fillRound({L, T, R, B}, p.track, p.track, kTrackRadius);
  // Linear scale, computed in double and truncated to a whole unit. On the normal track w is 565,
  // so half of kMaxHours gives 282.5, cut to 282, and pos 782.
  const int32_t pos = L + int32_t(double(v) * w / double(kMaxHours));
  // At zero the filled part would have no width, so only the knob is drawn, at the bar's left end.
  if (v > 0) c.dc.fillRound({L, T, pos, B}, p.accent, p.accent, kTrackRadius);
  // The 20 by 20 box is centred on the bar: with B at 327 it runs from y 312 to 332, and its
  // middle, 322, is the middle of 317 to 327.
  c.dc.drawGlyph(Glyph::Knob, FontId::Glyph20, {pos - kKnobHalf, B - kKnobAbove, pos + kKnobHalf, B + kKnobBelow},
                 p.accent);
  for (int64_t t : kTicks) {
    // Must stay the same formula as pos above, so that the knob stands exactly over the label of a
    // tick's hour.
    const int32_t x = L + int32_t(double(t) * w / double(kMaxHours));
    c.dc.drawText(std::to_string(t), {x - kTickHalf, B + kTickTop, x + kTickHalf, B + kTickBottom}, FontId::Caption,
                  p.muted2, kLineCenterTop);
  }
}

// Shows the drafts, not the applied target. Every control here is disabled once a countdown has
// started, while the hint line is still drawn.
void drawPreciseModule(Canvas& c, bool wide) {
  const PreciseLayout& l = wide ? kPreciseWide : kPreciseNormal;
  const Palette& p = c.p;
  const bool editable = !st.Started;
  drawInput(c, "date", "目标日期", textView(dateDraft), l.date, editable);
  drawInput(c, "hh", "时", twoDigits(hhDraft), l.hh, editable);
  drawInput(c, "mm", "分", twoDigits(mmDraft), l.mm, editable);
  drawInput(c, "ss", "秒", twoDigits(ssDraft), l.ss, editable);
  drawButton(c, "precise_apply", "应用精确时间", l.apply, ButtonLook::Soft, editable, false);
  drawButton(c, "precise_clear", "清空", l.clear, ButtonLook::Ghost, editable, false);
  c.dc.drawText("快捷目标", l.caption, FontId::Caption, p.muted, l.captionFlags);
  int32_t x = l.quickLeft;
  for (const QuickTarget& q : kQuickTargets) {
    drawButton(c, q.id, q.label, {x, l.quickTop, x + q.width, l.quickBottom}, ButtonLook::Ghost, editable, false,
               q.readName);
    // Widths differ, so x is carried along instead of computed from an index. In the normal layout
    // the first button ends at 866, the next starts at 874, and the last one ends at 1096.
    x += q.width + l.quickGap;
  }
  // An applied target freezes the preview until the start; the wide dock always shows the wheel hint.
  const bool frozen = !wide && textIs(st.Mode, kModePrecise) && !st.Started && st.PreciseTarget > 0;
  // A refused date says why in the hint's place, in the text colour.
  if (!dateRefusal.empty())
    c.dc.drawText(dateRefusal, l.hint, FontId::Small, p.text, kLineCentered);
  else
    c.dc.drawText(frozen ? kFrozenHint : kWheelHint, l.hint, FontId::Small, p.hint, kLineCentered);
}

}  // namespace qv
