/*
 * Draws the screens into a recording painter and checks the result from two sides: the logged
 * calls, with their rectangles, colours and flags, and the clickable regions that drawing adds to
 * a hit list. The drawing code reads global state (st, the settings and picker flags, the picker's
 * hue, saturation and value), so a test sets those first, then builds a Canvas, draws, and reads
 * the records. Tests that draw several times empty the records they read between rounds. The
 * colour conversions, the info texts and the picker's open and apply actions are checked without
 * drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/local_time.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"
#include "core/persist/config.h"
#include "core/screens/cards_footer.h"
#include "core/screens/picker.h"
#include "core/screens/screens.h"
#include "core/screens/settings_page.h"
#include "draw/hits.h"
#include "draw/recording_painter.h"
#include "draw/system_colors.h"

namespace qv {
namespace {

using K = DrawCall::Kind;

// The instant the overridden clock reports. End times are written relative to it, so kNow + 5000
// is a run with five seconds left and kNow - 5000 one that is past its end.
constexpr int64_t kNow = 1'780'000'000'000;

// Puts the globals into a known state before each test and owns the painter and hit list that
// every canvas() shares. Calls and regions therefore pile up over several draws in one test until
// dc.calls.clear() and resetHits(hits) empty them.
class ScreenTest : public testing::Test {
 protected:
  ScreenTest() {
    // Has to come first: it overwrites the whole of st, including the fields set below.
    st = defaultState();
    st.Theme = 1;
    st.Mode = modeText(kModeNone);
    uiTab = modeText(kModeDay);
    // These flags live outside st, so defaultState() does not cover them and a value left by an
    // earlier test would leak in.
    settingsOpen = pickerOpen = versionEditorShown = false;
    pickerTarget = PickerTarget::Accent;
    pickerHue = pickerSat = pickerVal = 0;
  }
  // GoogleTest runs this even after a failed ASSERT has cut the test body short, so the list is
  // released either way.
  void TearDown() override { releaseHits(hits); }

  // The palette is worked out from st at this call, so theme or contrast changes must be made
  // before it. The closing false is the wide flag.
  Canvas canvas(PointerState ptr = {}) { return Canvas{dc, palette(st), hits, internText, ptr, {}, false}; }

  // Keeps the order in which the regions were added, which the tests compare as well as the names.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (int64_t i = 0; i < hits.len; ++i) out.emplace_back(hits.ptr[i].id.view());
    return out;
  }
  // Throws instead of returning a null, so a missing region fails the test with its name. The
  // reference points into the list and is good only until the list is reset or grows.
  const HitRecord& hit(std::string_view id) const {
    for (int64_t i = 0; i < hits.len; ++i)
      if (hits.ptr[i].id.view() == id) return hits.ptr[i];
    throw std::runtime_error("no region " + std::string(id));
  }
  static Rect rectOf(const HitRecord& h) { return {h.Left, h.Top, h.Right, h.Bottom}; }
  // Finds the first call with exactly this text, or nullptr. The pointer goes stale once dc.calls
  // is cleared or drawn into again.
  const DrawCall* textCall(std::string_view text) const {
    for (const DrawCall& c : dc.calls)
      if (c.kind == K::Text && c.text == text) return &c;
    return nullptr;
  }
  size_t count(K kind) const {
    size_t n = 0;
    for (const DrawCall& c : dc.calls) n += c.kind == kind;
    return n;
  }

  // As a member it is built before the constructor body runs and lasts until the fixture is
  // destroyed, so all of a test sees the same time.
  ClockOverride clock{[] { return kNow; }};
  RecordingPainter dc;
  HitList hits;
};

// ---- High contrast ----

TEST_F(ScreenTest, HighContrastFramesDrawOnlyInTheSystemColours) {
  const SystemColors sys{rgb(0, 0, 0),    rgb(255, 255, 255), rgb(26, 235, 255), rgb(1, 2, 3),
                         rgb(20, 20, 20), rgb(63, 242, 63),   rgb(255, 255, 0)};
  const std::array<Color, 7> allowed{rgb(0, 0, 0),    rgb(255, 255, 255), rgb(26, 235, 255), rgb(1, 2, 3),
                                     rgb(20, 20, 20), rgb(63, 242, 63),   rgb(255, 255, 0)};
  // The setting outlives the fixture, which is why the last line of the test switches it off
  // again. It must be on before canvas() picks the palette.
  ASSERT_TRUE(setHighContrast(sys));
  const struct {
    const char* name;
    bool started, running, settings;
    int64_t leftMs, reminder;
    PointerState ptr;
  } cases[] = {
      {"idle, hovered start", false, false, false, 0, 0, {"start", "", ""}},
      {"running, ring on pause", true, true, false, 3'600'000, 1, {"", "", "pause"}},
      {"paused", true, false, false, 3'600'000, 2, {}},
      {"finished", true, true, false, 0, 3, {"", "reset", ""}},
      {"settings", false, false, true, 0, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    st.Started = k.started, st.Running = k.running, st.Reminder = k.reminder;
    st.TotalMs = 7'200'000;
    // With leftMs 0 the end is exactly now, which gives the finished case although Running is
    // still true.
    st.EndAt = kNow + k.leftMs;
    st.PausedRemaining = k.leftMs;
    settingsOpen = k.settings;
    dc.calls.clear();
    resetHits(hits);
    Canvas c = canvas(k.ptr);
    drawFrame(c);
    // Guards against an empty pass: the colour loop below would accept a frame that drew nothing.
    ASSERT_GT(dc.calls.size(), 20u);
    // The theme dots and the custom colours' swatches are samples of colours, the one thing shown
    // in its own colour.
    std::vector<Rect> samples;
    for (int64_t i = 0; i < hits.len; ++i)
      if (hits.ptr[i].id.view().starts_with("theme_")) samples.push_back(rectOf(hits.ptr[i]));
    ASSERT_EQ(samples.size(), 4u);
    // Exempt only on the settings page, and only for glyph icons. The same colour in any other
    // kind of call still fails.
    const std::array<Color, 2> custom{st.CustomAccent, st.CustomHint};
    for (const DrawCall& d : dc.calls) {
      if (d.kind == K::GlyphIcon && std::ranges::find(samples, d.r) != samples.end()) continue;
      if (k.settings && d.kind == K::GlyphIcon && std::ranges::find(custom, d.color) != custom.end()) continue;
      EXPECT_NE(std::ranges::find(allowed, d.color), allowed.end())
          << int(d.kind) << " " << d.text << " colour " << std::hex << d.color;
      if (d.kind == K::Round || d.kind == K::Circle)
        EXPECT_NE(std::ranges::find(allowed, d.border), allowed.end()) << d.text << " border " << std::hex << d.border;
    }
  }
  settingsOpen = false;
  ASSERT_TRUE(setHighContrast(std::nullopt));
}

// ---- Footer ----

TEST_F(ScreenTest, FooterEnabledRulesFollowTheRunState) {
  struct Case {
    const char* name;
    std::string_view mode;
    bool started, running;
    int64_t endAt, pausedRemaining;
    bool start, pause, resume, reset;
  };
  const Case cases[] = {
      {"idle, nothing chosen", kModeNone, false, false, 0, 0, false, false, false, false},
      // A fresh installation has no mode word at all, which counts as nothing chosen.
      {"idle, fresh installation", "", false, false, 0, 0, false, false, false, false},
      {"idle, 7 days chosen", kModeDay, false, false, 0, 0, true, false, false, true},
      {"running", kModeDay, true, true, kNow + 5000, 0, false, true, false, true},
      // Still marked running at zero: pause follows the flags, not the time left.
      {"running past its end", kModeDay, true, true, kNow - 5000, 0, false, true, false, true},
      {"paused with time left", kModeDay, true, false, 0, 5000, false, false, true, true},
      {"finished", kModeDay, true, false, 0, 0, false, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    st.Mode = modeText(k.mode);
    // The same in every row, so with 7 days set throughout it is the mode alone that keeps Start
    // disabled in the first two.
    st.Days = 7;
    st.Started = k.started, st.Running = k.running;
    st.EndAt = k.endAt, st.PausedRemaining = k.pausedRemaining;
    resetHits(hits);
    Canvas c = canvas();
    drawFooterButtons(c, {60, 797, 1100, 844});
    // All five regions exist in every state; a button that cannot be used is registered as
    // disabled, not left out.
    ASSERT_EQ(ids(), (std::vector<std::string>{"start", "pause", "resume", "reset", "reminder"}));
    EXPECT_EQ(bool(hit("start").enabled), k.start);
    EXPECT_EQ(bool(hit("pause").enabled), k.pause);
    EXPECT_EQ(bool(hit("resume").enabled), k.resume);
    EXPECT_EQ(bool(hit("reset").enabled), k.reset);
    EXPECT_TRUE(hit("reminder").enabled);
  }
}

TEST_F(ScreenTest, FooterButtonsShareTheRowInBothViews) {
  // Five buttons with gaps of 16, the width rounded down: (1040 - 4 * 16) / 5 = 195.2 gives 195,
  // so the lefts step by 211 from 60. The last one ends at 1099, one unit short of the row. In the
  // wide row (1460 - 64) / 5 gives 279 and a step of 295.
  const struct {
    Rect row;
    int32_t width;
    std::array<int32_t, 5> x;
  } rows[] = {{{60, 797, 1100, 844}, 195, {60, 271, 482, 693, 904}},
              {{70, 832, 1530, 878}, 279, {70, 365, 660, 955, 1250}}};
  for (const auto& row : rows) {
    resetHits(hits);
    Canvas c = canvas();
    drawFooterButtons(c, row.row);
    for (int64_t i = 0; i < 5; ++i)
      EXPECT_EQ(rectOf(hits.ptr[i]),
                (Rect{row.x[size_t(i)], row.row.Top, row.x[size_t(i)] + row.width, row.row.Bottom}));
  }
}

TEST_F(ScreenTest, ReminderButtonColoursByLevel) {
  const Palette p = palette(st);
  // Level 9 stands for any value outside 0 to 3 and must look like level 0. Colours hold red in
  // the low byte, so 0xE0772A is red 0x2A, green 0x77, blue 0xE0.
  const struct {
    int64_t level;
    std::string_view label;
    Color fill, ink;
  } cases[] = {{0, "提醒：关闭", p.card, p.muted},
               {1, "提醒：提前1小时", 0xE0772A, 0xFFFFFF},
               {2, "提醒：提前1天", 0x7FA61F, 0xFFFFFF},
               {3, "提醒：仅到期", 0x683ED2, 0xFFFFFF},
               {9, "提醒：关闭", p.card, p.muted}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.level);
    st.Reminder = k.level;
    dc.calls.clear();
    resetHits(hits);
    Canvas c = canvas();
    drawFooterButtons(c, {60, 797, 1100, 844});
    const DrawCall* label = textCall(k.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color, k.ink);
    EXPECT_EQ(label->flags, 37u);
    // The reminder button comes last in the row and its label is drawn over its fill, so the fill
    // is the second call from the end.
    const DrawCall& fill = dc.calls[dc.calls.size() - 2];
    EXPECT_EQ(fill.kind, K::Round);
    EXPECT_EQ(fill.r, rectOf(hit("reminder")));
    EXPECT_EQ(fill.color, k.fill);
    EXPECT_EQ(fill.border, k.fill);
    EXPECT_TRUE(hit("reminder").enabled);
  }
}

// ---- Info cards ----

TEST_F(ScreenTest, InfoTextsPreferThePreciseTargetAndDashUnsetInstants) {
  // Built from local parts and expected back as the same local text, so the result does not hang
  // on the machine's time zone.
  const int64_t target = *fromLocal(LocalTime{2026, 12, 15, 18, 30, 5});
  st.Mode = modeText(kModePrecise);
  st.PreciseTarget = target;
  st.EndAt = target + kDayMs;  // ignored while a precise target exists
  InfoTexts t = infoTexts();
  EXPECT_EQ(t.plan, "精确截止时间");
  EXPECT_EQ(t.start, "—");
  EXPECT_EQ(t.end, "2026-12-15 18:30:05");

  // PreciseTarget is still set from above. The dash expected for the end shows that a leftover
  // target has no say outside the precise mode.
  st.Mode = modeText(kModeDay);
  st.Days = 3;
  st.StartAt = target;
  st.EndAt = 0;
  t = infoTexts();
  EXPECT_EQ(t.plan, "3 天计划");
  EXPECT_EQ(t.start, "2026-12-15 18:30:05");
  EXPECT_EQ(t.end, "—");
}

TEST_F(ScreenTest, InfoCardsSplitTheRowAndLayOutTheirTexts) {
  Canvas c = canvas();
  drawInfoCards(c, {61, 672, 1099, 747});
  std::vector<Rect> cards;
  for (const DrawCall& d : dc.calls)
    if (d.kind == K::Round) cards.push_back(d.r);
  // Three cards with gaps of 20: (1038 - 40) / 3 rounds down to 332, so the lefts step by 352 and
  // two units stay free at the right.
  EXPECT_EQ(cards, (std::vector<Rect>{{61, 672, 393, 747}, {413, 672, 745, 747}, {765, 672, 1097, 747}}));
  // Plan: label and value side by side; start: label above value, value cut with an ellipsis.
  EXPECT_EQ(textCall("总计划")->r, (Rect{76, 682, 132, 739}));
  EXPECT_EQ(textCall("未设置")->r, (Rect{146, 682, 378, 739}));
  EXPECT_EQ(textCall("开始时间")->r, (Rect{428, 682, 730, 701}));
  // Picked by index because the end card shows the same dash. Each card makes three calls, fill,
  // label and value, which puts the second card's value at 5.
  const DrawCall* start = &dc.calls[5];
  EXPECT_EQ(start->text, "—");
  EXPECT_EQ(start->r, (Rect{428, 705, 730, 739}));
  EXPECT_EQ(start->flags, 0x8024u);
  // The cards are for reading only and add no regions.
  EXPECT_EQ(hits.len, 0);
}

TEST_F(ScreenTest, FullscreenInfoCardValuesAreNotCutBelow) {
  // Above the bottom margin the fullscreen row leaves 11 units for a 14-unit font: the stacked
  // values keep their top and reach down to the card's bottom instead.
  Canvas c = canvas();
  drawInfoCards(c, {97, 520, 1503, 572});
  std::vector<Rect> values;
  for (const DrawCall& d : dc.calls)
    if (d.kind == K::Text && d.font == FontId::Normal) values.push_back(d.r);
  ASSERT_EQ(values.size(), 3u);
  // The plan value sits beside its label and has the full height, so it keeps the 8-unit bottom
  // margin (572 - 8 = 564). The stacked ones start at 553 and would have only 11 units up to
  // there.
  EXPECT_EQ(values[0], (Rect{182, 530, 537, 564}));
  EXPECT_EQ(values[1], (Rect{587, 553, 1012, 572}));
  EXPECT_EQ(values[2], (Rect{1062, 553, 1487, 572}));
}

// ---- Settings page ----

std::vector<std::string> settingsIds(std::vector<std::string> middle) {
  // Builds the expected region order: the editor's ids, if there are any, come after
  // version_secret and before the option rows, and each option lists "no" before "yes".
  std::vector<std::string> out{"custom_accent", "custom_hint", "open_config", "version_secret"};
  out.insert(out.end(), middle.begin(), middle.end());
  for (const char* key : {"mintray", "closetray", "showclock", "keepawake", "autostart", "autotheme"}) {
    out.push_back(std::string("set_") + key + "_no");
    out.push_back(std::string("set_") + key + "_yes");
  }
  out.push_back("settings_back");
  return out;
}

TEST_F(ScreenTest, SettingsRegionsWithAndWithoutTheVersionEditor) {
  const struct {
    bool shown, locked;
    std::vector<std::string> editor;
  } cases[] = {{false, false, {}}, {true, false, {"edit_version", "version_save"}}, {true, true, {}}};
  for (const auto& k : cases) {
    versionEditorShown = k.shown;
    st.VersionLocked = k.locked;
    resetHits(hits);
    Canvas c = canvas();
    drawSettingsPage(c, false);
    // The order matters here too: edit_version is added after version_secret, and at a point
    // inside both the later one is found.
    EXPECT_EQ(ids(), settingsIds(k.editor));
    // Where the editor overlaps the hidden label region, the editor takes the pointer.
    EXPECT_EQ(hitAt(hits, 290, 700), k.editor.empty() ? "version_secret" : "edit_version");
  }
}

TEST_F(ScreenTest, SettingsPageWidensOnlyTheRightCard) {
  // The canvas itself is not wide, so the widening seen here comes from the argument to
  // drawSettingsPage alone.
  Canvas c = canvas();
  drawSettingsPage(c, true);
  EXPECT_EQ(dc.calls[0].r, (Rect{43, 130, 1545, 850}));
  EXPECT_EQ(rectOf(hit("set_mintray_no")), (Rect{1295, 317, 1375, 355}));
  // Six option rows stepping by 68: the first top is 317, the last 317 + 5 * 68 = 657.
  EXPECT_EQ(rectOf(hit("set_autotheme_yes")), (Rect{1405, 657, 1485, 695}));
  EXPECT_EQ(rectOf(hit("custom_accent")), (Rect{383, 323, 525, 362}));
  std::vector<Rect> rounds;
  for (const DrawCall& d : dc.calls)
    if (d.kind == K::Round) rounds.push_back(d.r);
  EXPECT_EQ(rounds[3], (Rect{573, 250, 1520, 735}));
}

TEST_F(ScreenTest, SettingsPageShowsColourTextsPathAndVersion) {
  st.CustomAccent = 0x00E05B5E;
  // Far too long for its line. The whole path must still reach the painter, since textCall matches
  // only the full text.
  configPath = std::string(200, 'p');
  Canvas c = canvas();
  drawSettingsPage(c, false);
  ASSERT_NE(textCall("#5E5BE0"), nullptr);
  EXPECT_EQ(textCall("#5E5BE0")->r, (Rect{258, 330, 348, 358}));
  EXPECT_EQ(textCall(configPath)->flags, 0x8020u);
  EXPECT_NE(textCall(std::string(appVersion()) + " · Windows x64"), nullptr);
}

TEST_F(ScreenTest, PickerReplacesTheCardsAndTheirRegions) {
  pickerOpen = true;
  pickerTarget = PickerTarget::Hint;
  Canvas c = canvas();
  drawSettingsPage(c, false);
  // None of the settings regions remain, not even settings_back, so a click cannot reach a control
  // hidden behind the picker.
  EXPECT_EQ(ids(), (std::vector<std::string>{"picker_sv", "picker_hue", "picker_apply", "picker_cancel"}));
  EXPECT_EQ(dc.calls[0].r, (Rect{43, 130, 1117, 850}));
  EXPECT_NE(textCall("设置"), nullptr);
  EXPECT_NE(textCall("编辑提示强调色"), nullptr);
  EXPECT_EQ(textCall("外观"), nullptr);
}

TEST_F(ScreenTest, RadioShowsItsChoiceAndHover) {
  const Palette p = palette(st);
  Canvas c = canvas({.hoverID = "set_showclock_yes", .pressedID = {}});
  drawRadio(c, "set_showclock_yes", "显示电脑时间", "是", {1057, 453, 1137, 491}, true);
  drawRadio(c, "set_showclock_no", "显示电脑时间", "否", {947, 453, 1027, 491}, false);
  // Four calls for the hovered, chosen button (background, ring, dot, label) and two for the other
  // (ring, label).
  ASSERT_EQ(dc.calls.size(), 6u);
  EXPECT_EQ(dc.calls[0].kind, K::Round);  // hover background of the first only
  EXPECT_EQ(dc.calls[0].color, p.card2);
  // A circle's Rect holds centre x, centre y and radius. Here that is 16 in from the left edge,
  // halfway between 453 and 491, with radius 9; the dot shares the centre.
  EXPECT_EQ(dc.calls[1].r, (Rect{1073, 472, 9, 0}));
  EXPECT_EQ(dc.calls[2].r, (Rect{1073, 472, 5, 0}));
  EXPECT_EQ(dc.calls[2].color, p.accent);
  EXPECT_EQ(dc.calls[3].r, (Rect{1088, 453, 1137, 491}));
  EXPECT_EQ(dc.calls[3].color, p.text);
  EXPECT_EQ(dc.calls[4].kind, K::Circle);  // the unchosen one: ring only, muted label
  EXPECT_EQ(dc.calls[5].color, p.muted);
  EXPECT_TRUE(hit("set_showclock_no").enabled);
}

// ---- Colour picker ----

TEST(Hsv, KnownColours) {
  // Red is the low byte, so 0x0000FF is red with hue 0. Greys have no hue of their own and must
  // report 0. The last row works out at about 329.9.
  const struct {
    Color c;
    double h, s, v;
  } cases[] = {{0x0000FF, 0, 1, 1},
               {0x00FF00, 120, 1, 1},
               {0xFF0000, 240, 1, 1},
               {0x000000, 0, 0, 0},
               {0x808080, 0, 0, 128 / 255.0},
               {0xFF00FF, 300, 1, 1},
               // Red highest with blue above green: the remainder is negative and wraps.
               {0x8000FF, 360 - 60 * 128 / 255.0, 1, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.c);
    const Hsv hsv = colorToHSV(k.c);
    EXPECT_NEAR(hsv.h, k.h, 1e-9);
    EXPECT_NEAR(hsv.s, k.s, 1e-9);
    EXPECT_NEAR(hsv.v, k.v, 1e-9);
  }
  EXPECT_EQ(hsvToColor(0, 1, 1), 0x0000FFu);
  EXPECT_EQ(hsvToColor(120, 1, 1), 0x00FF00u);
  EXPECT_EQ(hsvToColor(60, 1, 1), 0x00FFFFu);
  EXPECT_EQ(hsvToColor(30, 1, 1), 0x007FFFu);  // 127.5 truncates
  // Just short of a full turn the blue part is about 0.4 of 255 steps and truncates to 0, leaving
  // pure red.
  EXPECT_EQ(hsvToColor(359.9, 1, 1), 0x0000FFu);
  for (double h : {0.0, 77.0, 200.0, 359.0}) EXPECT_EQ(hsvToColor(h, 0, 1), 0xFFFFFFu);
}

// Each channel comes back equal or one lower, because the way back truncates.
TEST(Hsv, RoundTripLosesAtMostOneStepPerChannel) {
  // The uneven steps mix the channels into 18 * 16 * 20 = 5760 colours, with greys and ties for
  // the highest channel among them.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 13) {
        const Color c = rgb(uint8_t(r), uint8_t(g), uint8_t(b));
        const Hsv hsv = colorToHSV(c);
        ASSERT_GE(hsv.h, 0);
        ASSERT_LT(hsv.h, 360);
        const Channels back = crRGB(hsvToColor(hsv.h, hsv.s, hsv.v));
        for (auto [orig, got] : {std::pair{r, int(back.r)}, {g, int(back.g)}, {b, int(back.b)}})
          ASSERT_TRUE(got == orig || got == orig - 1) << r << "," << g << "," << b;
      }
}

TEST_F(ScreenTest, OpenAndApplyTheHintColour) {
  // Static so that the lambdas can count without capturing. They keep their values between runs of
  // the test, hence the reset.
  static int repaints, recolors;
  repaints = recolors = 0;
  seam().repaint = [] { ++repaints; };
  seam().recolorWindow = [] { ++recolors; };
  st.CustomHint = 0x00FF0000;
  st.CustomAccent = 0x00123456;
  // Switched on so that applying can be seen to turn it off; otherwise the automatic theme could
  // replace the colour just chosen.
  st.AutoTheme = true;
  openPicker(PickerTarget::Hint);
  EXPECT_TRUE(settingsOpen && pickerOpen);
  EXPECT_EQ(pickerTarget, PickerTarget::Hint);
  EXPECT_DOUBLE_EQ(pickerHue, 240);
  EXPECT_EQ(repaints, 1);

  pickerHue = 120, pickerSat = 1, pickerVal = 1;
  // A stale snapshot in the slot: applying must replace it, and taking never waits.
  State stale;
  stale.Theme = 99;
  saveQueue.offer(stale);
  applyPicker();
  EXPECT_EQ(st.CustomHint, 0x00FF00u);
  // Only the colour named by pickerTarget changes; the other custom colour stays as it was.
  EXPECT_EQ(st.CustomAccent, 0x123456u);
  EXPECT_EQ(st.Theme, 4);
  EXPECT_EQ(st.AutoDarkTheme, 4);
  EXPECT_FALSE(st.AutoTheme);
  EXPECT_FALSE(pickerOpen);
  EXPECT_TRUE(settingsOpen);
  // One repaint from opening and one from applying.
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(recolors, 1);
  const std::optional<State> saved = saveQueue.take();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->CustomHint, 0x00FF00u);
  EXPECT_EQ(saved->Theme, 4);
  // The seam is global, so the counting hooks are taken out again before other tests run.
  seam() = Seam{};
}

TEST_F(ScreenTest, PickerFieldBarAndMarkers) {
  pickerTarget = PickerTarget::Accent;
  pickerHue = 180, pickerSat = 1, pickerVal = 0;
  Canvas c = canvas();
  drawPicker(c, true);
  // The field is 40 by 24 cells and the hue bar 60 bands of 6 degrees. Two calls come before them,
  // so the field starts at index 2, the bar at 962, and the markers follow at 1022 and 1023.
  EXPECT_EQ(count(K::Cell), 960u + 60u);
  ASSERT_NE(textCall("编辑自定义主题色"), nullptr);
  // First cell, the last cell with its one-unit overlap, the last hue band.
  EXPECT_EQ(dc.calls[2].r, (Rect{150, 350, 166, 364}));
  // A cell takes the colour of its centre: half a cell in from the left for saturation, half a
  // cell down from full value.
  EXPECT_EQ(dc.calls[2].color, hsvToColor(180, 0.5 / 40, 1 - 0.5 / 24));
  EXPECT_EQ(dc.calls[2 + 959].r, (Rect{735, 656, 751, 671}));
  EXPECT_EQ(dc.calls[2 + 1019].r, (Rect{775, 664, 805, 671}));
  EXPECT_EQ(dc.calls[2 + 1019].color, hsvToColor(354, 1, 1));
  const DrawCall& marker = dc.calls[2 + 1020];
  EXPECT_EQ(marker.kind, K::Circle);
  // Saturation 1 puts the marker at the right edge, 750, and value 0 at the bottom, 670.
  EXPECT_EQ(marker.r, (Rect{750, 670, 8, 0}));  // bottom-right corner of the field
  // Hue 180 is half of 360, so the line sits halfway down the bar: 350 + 320 / 2 = 510.
  EXPECT_EQ(dc.calls[2 + 1021].r, (Rect{770, 510, 810, 510}));
  EXPECT_EQ(rectOf(hit("picker_sv")), (Rect{150, 350, 750, 670}));
  // Wider than the drawn bar, which spans 775 to 805, by 8 units on each side, so the narrow bar
  // is easier to grab.
  EXPECT_EQ(rectOf(hit("picker_hue")), (Rect{767, 350, 813, 670}));
  EXPECT_NE(textCall("#000000"), nullptr);
}

}  // namespace
}  // namespace qv
