/*
 * Draws the header, main view, mode modules and countdown panel into a recording painter, then
 * checks the recorded calls and the hit regions registered on the way. A test sets the global
 * state and drafts, asks the fixture for a canvas, calls a draw function and looks up results by
 * exact rect, font or colour. The canvas must be taken after the state is set, because it picks
 * its palette then, and taking one clears the previous results. Time is pinned to kNow, so
 * remaining time and progress come out exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/screens/countdown_panel.h"
#include "core/screens/screens.h"
#include "draw/hits.h"
#include "draw/recording_painter.h"

namespace qv {
namespace {

using K = DrawCall::Kind;
// The clock override returns this instant in milliseconds, and end times and targets are written
// as offsets from it.
constexpr int64_t kNow = 1'767'000'000'000;
constexpr int64_t kDayMs = 86'400'000;

// A hit record copied into plain values with its own id string, so whole lists can be compared
// with == and stay valid after the hit list is reset.
struct Region {
  std::string id;
  Rect r;
  bool enabled;
  friend bool operator==(const Region&, const Region&) = default;
};

class ScreensTest : public testing::Test {
 protected:
  // The screens read globals that outlive a test, so each value the tests depend on is set again
  // here. currentClock is the text shown in the header; it is separate from the overridden clock.
  void SetUp() override {
    st = defaultState();
    st.Theme = 1;
    st.Mode = modeText(kModeNone);
    uiTab = modeText(kModeDay);
    setDateDraft("2026-03-01");
    dayDraft = hourDraft = hhDraft = mmDraft = ssDraft = 0;
    settingsOpen = false;
    currentClock = "2026-01-10 10:15:42";
  }
  void TearDown() override {
    releaseHits(hits);
    settingsOpen = false;
  }

  // Empties both records first, so indexes into regions() and call counts refer to this canvas
  // alone. An earlier Canvas shares the same painter and hit list, so finish checking it before
  // asking for another.
  Canvas canvas(bool wide = false) {
    dc.calls.clear();
    resetHits(hits);
    return Canvas{dc, palette(st), hits, internText, {}, {}, wide};
  }
  // Keeps the order of registration, which the tests rely on when they index the result or compare
  // it with a list.
  std::vector<Region> regions(size_t from = 0) const {
    std::vector<Region> out;
    for (int64_t i = int64_t(from); i < hits.len; ++i) {
      const HitRecord& h = hits.ptr[i];
      out.push_back({std::string(textView(h.id)), {h.Left, h.Top, h.Right, h.Bottom}, h.enabled != 0});
    }
    return out;
  }
  std::vector<DrawCall> callsOf(K kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : dc.calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // Matches the text's rect exactly and returns the first such call, or null. The pointer leads
  // into dc.calls, so it must not be used after further drawing or another canvas().
  const DrawCall* textIn(Rect r) const {
    for (const DrawCall& c : dc.calls)
      if (c.kind == K::Text && c.r == r) return &c;
    return nullptr;
  }
  // Returns the earliest rounded fill with this rect, so if several share it, the one drawn first
  // is the one checked.
  const DrawCall* roundAt(Rect r) const {
    for (const DrawCall& c : dc.calls)
      if (c.kind == K::Round && c.r == r) return &c;
    return nullptr;
  }
  // Sets a running countdown through its end time. leftMs may exceed totalMs, which the progress
  // test uses to imitate a clock set back.
  void runFor(int64_t totalMs, int64_t leftMs) {
    st.Started = st.Running = true;
    st.TotalMs = totalMs;
    st.EndAt = kNow + leftMs;
  }
  // While paused the time left is a stored amount and does not depend on the clock.
  void pausedWith(int64_t leftMs) {
    st.Started = true;
    st.Running = false;
    st.PausedRemaining = leftMs;
  }

  ClockOverride clock{[] { return kNow; }};
  RecordingPainter dc;
  HitList hits;
};

// ---- Frame and header ----

TEST_F(ScreensTest, HeaderRegionsLeadTheFrameInBothLayouts) {
  const std::vector<std::string> ids{"theme_0", "theme_1", "theme_2", "theme_3",
                                     "topmost", "compact", "fullscreen", "settings"};
  struct Case {
    bool wide;
    // Centre x of the first theme dot. The others follow 28 units apart, but each region is 30
    // wide: in the normal view 647 to 677 and then 675 to 705, so neighbours overlap by 2.
    int32_t firstDot;
    Rect topmost, compact, fullscreen, settings;
  };
  for (const Case& k : {Case{false, 662, {860, 40, 904, 80}, {806, 40, 850, 80}, {914, 40, 980, 80}, {990, 40, 1035, 80}},
                        Case{true, 1075, {1274, 40, 1318, 80}, {1220, 40, 1264, 80}, {1328, 40, 1405, 80},
                             {1415, 40, 1460, 80}}}) {
    for (bool open : {false, true}) {
      settingsOpen = open;
      Canvas c = canvas(k.wide);
      drawFrame(c);
      const std::vector<Region> got = regions();
      ASSERT_GE(got.size(), 8u);
      // The header's eight regions come first and stay enabled, whether the settings page is open
      // or not.
      for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(got[i].id, ids[i]) << i;
        EXPECT_TRUE(got[i].enabled) << ids[i];
      }
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t cx = k.firstDot + 28 * i;
        EXPECT_EQ(got[i].r, (Rect{cx - 15, 45, cx + 15, 75}));
      }
      EXPECT_EQ(got[4].r, k.topmost);
      EXPECT_EQ(got[5].r, k.compact);
      EXPECT_EQ(got[6].r, k.fullscreen);
      EXPECT_EQ(got[7].r, k.settings);
    }
  }
  // The normal view follows the header.
  settingsOpen = false;
  Canvas c = canvas();
  drawFrame(c);
  EXPECT_EQ(regions()[8].id, "tab_day");
}

TEST_F(ScreensTest, StatusPillRulesOverrideInOrder) {
  struct Case {
    bool open, started, running;
    int64_t left;  // remaining ms
    std::string text;
    Color ink;
  };
  const Palette p = palette(st);
  // Having no time left after a start beats the running flag, and a started countdown beats the
  // open settings page. Only before a start does the page decide between its own label and the
  // not-started one.
  const Case cases[] = {
      {false, false, false, 0, "尚未开始", p.muted},
      {true, false, false, 0, "设置", p.hint},
      {true, true, true, 5000, "进行中", rgb(58, 190, 135)},
      {true, true, false, 5000, "已暂停", rgb(212, 164, 61)},  // paused wins over the open page
      {false, true, false, 0, "已结束", rgb(224, 87, 111)},
      {false, true, true, 0, "已结束", rgb(224, 87, 111)},  // still marked running
  };
  for (const Case& k : cases) {
    st = defaultState();
    st.Theme = 1;
    settingsOpen = k.open;
    st.Started = k.started;
    st.Running = k.running;
    // Both sources of the remaining time get the same value, so the case holds whether the
    // countdown is running or paused.
    st.EndAt = kNow + k.left;
    st.PausedRemaining = k.left;
    Canvas c = canvas();
    drawHeader(c);
    const DrawCall* pill = textIn({1045, 40, 1120, 80});
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text, k.text);
    EXPECT_EQ(pill->color, k.ink) << k.text;
    EXPECT_EQ(pill->flags, 37u);
  }
}

TEST_F(ScreensTest, ThemeRingClockAndFullscreenLabel) {
  // The chosen theme is marked by an extra dot glyph in the 24 size font, so filtering on glyph
  // and font finds the mark alone. Theme 2 is the third dot: 662 + 2 * 28 = 718, hence a box from
  // 703 to 733.
  const auto rings = [&] {
    std::vector<Rect> out;
    for (const DrawCall& g : callsOf(K::GlyphIcon))
      if (g.glyph == Glyph::Dot && g.font == FontId::Glyph24) out.push_back(g.r);
    return out;
  };
  st.Theme = 2;
  Canvas c = canvas();
  drawHeader(c);
  EXPECT_EQ(rings(), (std::vector<Rect>{{703, 45, 733, 75}}));
  const DrawCall* clockLine = textIn({820, 92, 1120, 113});
  ASSERT_NE(clockLine, nullptr);
  EXPECT_EQ(clockLine->text, "电脑时间  2026-01-10 10:15:42");
  EXPECT_EQ(clockLine->flags, 34u);
  ASSERT_NE(textIn({914, 40, 980, 80}), nullptr);
  EXPECT_EQ(textIn({914, 40, 980, 80})->text, "全屏");

  st.Theme = 4;  // custom: no dot is marked
  st.ShowClock = false;
  Canvas wide = canvas(true);
  drawHeader(wide);
  EXPECT_TRUE(rings().empty());
  // With the clock switched off its label must be missing from every text, not just from the usual
  // rect.
  for (const DrawCall& t : callsOf(K::Text)) EXPECT_EQ(t.text.find("电脑时间"), std::string::npos);
  ASSERT_NE(textIn({1328, 40, 1405, 80}), nullptr);
  EXPECT_EQ(textIn({1328, 40, 1405, 80})->text, "退出全屏");
  EXPECT_EQ(textIn({58, 96, 650, 119})->text, "专注一个目标，把时间留给重要的事。");
}

// ---- Countdown panel ----

TEST_F(ScreensTest, WorkedGeometryOfBothPanels) {
  // Normal boxes are 238 wide with gaps of 20, so their lefts are 258 apart. Each accent bar
  // covers the middle half of its box, from a quarter to three quarters of the width rounded down:
  // 59 to 178.
  const CountdownPanelLayout n = countdownPanelLayout({43, 420, 1117, 765}, false);
  EXPECT_EQ(n.boxWidth, 238);
  const int32_t normalLefts[] = {58, 316, 574, 832};
  for (size_t i = 0; i < 4; ++i) {
    const int32_t x = normalLefts[i];
    EXPECT_EQ(n.boxes[i], (Rect{x, 494, x + 238, 606}));
    EXPECT_EQ(n.bars[i], (Rect{x + 59, 603, x + 178, 606}));
  }
  EXPECT_EQ(n.progress, (Rect{61, 644, 1099, 655}));
  EXPECT_EQ(n.infoCards, (Rect{61, 672, 1099, 747}));
  EXPECT_EQ(n.title, (Rect{61, 438, 907, 468}));
  EXPECT_EQ(n.pill, (Rect{932, 436, 1092, 467}));

  // Hero boxes are 336 wide with gaps of 22. Their bars end at 445, two units above the box's
  // bottom at 447, whereas normal bars end on the box's bottom edge.
  const CountdownPanelLayout h = countdownPanelLayout({55, 125, 1545, 600}, true);
  EXPECT_EQ(h.boxWidth, 336);
  const int32_t heroLefts[] = {95, 453, 811, 1169};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(h.boxes[i], (Rect{heroLefts[i], 217, heroLefts[i] + 336, 447}));
  EXPECT_EQ(h.bars[0], (Rect{95 + 84, 442, 95 + 252, 445}));
  EXPECT_EQ(h.progress, (Rect{97, 475, 1503, 487}));
  EXPECT_EQ(h.infoCards, (Rect{97, 520, 1503, 572}));
  EXPECT_EQ(h.title, (Rect{85, 156, 1515, 193}));
}

TEST_F(ScreensTest, PanelDrawsItsBoxesNumbersAndTitle) {
  struct Case {
    int64_t left;
    std::vector<std::string> texts;
  };
  // Days are neither padded nor capped, the other three have two digits. 90061 seconds is 86400 +
  // 3600 + 60 + 1, one of each unit, which would show any mix-up between boxes.
  const Case cases[] = {
      {1, {"0", "00", "00", "01"}},  // seconds round up
      {0, {"0", "00", "00", "00"}},
      {90061 * 1000LL, {"1", "01", "01", "01"}},
      {400 * kDayMs, {"400", "00", "00", "00"}},
  };
  for (bool hero : {false, true}) {
    const Rect r = hero ? Rect{55, 125, 1545, 600} : Rect{43, 420, 1117, 765};
    const CountdownPanelLayout l = countdownPanelLayout(r, hero);
    for (const Case& k : cases) {
      pausedWith(k.left);
      Canvas c = canvas(hero);
      drawCountdownPanel(c, r, hero);
      std::vector<std::string> numbers;
      // The large metric font marks the four numbers; reading them in drawing order also checks
      // that they run from days to seconds.
      for (const DrawCall& t : callsOf(K::Text))
        if (t.font == (hero ? FontId::BigMetric : FontId::Metric)) numbers.push_back(t.text);
      EXPECT_EQ(numbers, k.texts) << k.left;
      std::vector<Rect> boxes, bars;
      for (const DrawCall& f : callsOf(K::Round)) {
        if (f.color == c.p.card2) boxes.push_back(f.r);
        // The height of 3 is needed besides the colour to pick out the bars among accent fills.
        if (f.color == c.p.accent && f.r.Bottom - f.r.Top == 3) bars.push_back(f.r);
      }
      EXPECT_EQ(boxes, std::vector<Rect>(l.boxes.begin(), l.boxes.end()));
      EXPECT_EQ(bars, std::vector<Rect>(l.bars.begin(), l.bars.end()));
    }
    const DrawCall* title = textIn(l.title);
    ASSERT_NE(title, nullptr);
    // Cut with an ellipsis in the normal panel, centred whole in the hero panel.
    EXPECT_EQ(title->flags, hero ? 37u : 32800u);
    EXPECT_EQ(title->font, hero ? FontId::Title : FontId::Bold);
    EXPECT_EQ(roundAt(l.pill) != nullptr, !hero);
  }
}

TEST_F(ScreensTest, ProgressTextAndFill) {
  const Rect bar{61, 644, 1099, 655};  // 1038 wide
  struct Case {
    int64_t total, left;
    std::string text;
    int32_t fillRight;  // 0: no filled part
  };
  // A total of zero or less gives 0% instead of a division, and more time left than the total is
  // held at 0%. With 5000 of 8000 left, 3000 / 8000 is 37.5%, and 1038 * 0.375 = 389.25 is cut to
  // a fill of 389.
  const Case cases[] = {
      {0, 0, "0.00%", 0},
      {-5, 0, "0.00%", 0},
      {1000, 1000, "0.00%", 0},
      {1000, 5000, "0.00%", 0},  // clock set backwards
      {8000, 5000, "37.50%", 61 + 389},
      {8000, 0, "100.00%", 1099},
  };
  for (const Case& k : cases) {
    runFor(k.total, k.left);
    Canvas c = canvas();
    drawProgress(c, bar);
    ASSERT_NE(textIn({979, 618, 1099, 639}), nullptr);
    EXPECT_EQ(textIn({979, 618, 1099, 639})->text, k.text);
    EXPECT_EQ(textIn({61, 618, 181, 639})->text, "完成进度");
    const std::vector<DrawCall> rounds = callsOf(K::Round);
    // The track is drawn first and the fill over it. At 0% the fill is left out altogether, so one
    // call remains.
    ASSERT_EQ(rounds.size(), k.fillRight ? 2u : 1u) << k.text;
    EXPECT_EQ(rounds[0].r, bar);
    if (k.fillRight) {
      EXPECT_EQ(rounds[1].r, (Rect{61, 644, k.fillRight, 655}));
    }
  }
}

// ---- Main view and mode modules ----

TEST_F(ScreensTest, ModuleRegionsAndEnabledRules) {
  // The expected lists are in drawing order. A tab that is neither day nor hour shows the precise
  // module, which the made-up tab "other" checks.
  struct Case {
    std::string_view tab;
    std::vector<Region> regions;  // with enabled = "editable"; date_planner is always enabled
  };
  const Case cases[] = {
      {kModeDay,
       {{"edit_day", {140, 301, 335, 345}, true},
        {"day_0", {500, 304, 578, 344}, true},
        {"day_7", {590, 304, 668, 344}, true},
        {"day_15", {680, 304, 758, 344}, true},
        {"day_30", {770, 304, 848, 344}, true},
        {"day_60", {860, 304, 938, 344}, true},
        {"day_100", {950, 304, 1028, 344}, true},
        {"date_planner", {120, 358, 1040, 400}, true}}},
      {kModeHour,
       {{"hour_minus", {100, 303, 148, 345}, true},
        {"edit_hour", {160, 301, 300, 345}, true},
        {"hour_plus", {312, 303, 360, 345}, true},
        {"hour_slider", {476, 293, 1089, 357}, true}}},
      {"other",
       {{"edit_date", {70, 301, 265, 345}, true},
        {"edit_hh", {295, 301, 350, 345}, true},
        {"edit_mm", {365, 301, 420, 345}, true},
        {"edit_ss", {435, 301, 490, 345}, true},
        {"precise_apply", {505, 302, 620, 344}, true},
        {"precise_clear", {628, 302, 682, 344}, true},
        {"qtom", {756, 304, 866, 342}, true},
        {"q1", {874, 304, 912, 342}, true},
        {"q3", {920, 304, 958, 342}, true},
        {"q6", {966, 304, 1004, 342}, true},
        {"q12", {1012, 304, 1050, 342}, true},
        {"q24", {1058, 304, 1096, 342}, true}}},
  };
  for (bool started : {false, true}) {
    for (const Case& k : cases) {
      st.Started = started;
      uiTab = k.tab == "other" ? internText("other") : modeText(k.tab);
      Canvas c = canvas();
      drawNormalMain(c);
      std::vector<Region> expected{{"tab_day", {205, 224, 285, 260}, true},
                                   {"tab_hour", {300, 224, 400, 260}, true},
                                   {"tab_precise", {415, 224, 535, 260}, true}};
      expected.insert(expected.end(), k.regions.begin(), k.regions.end());
      // Once started, the tabs and the editing regions stay registered but are disabled;
      // date_planner alone remains usable.
      for (Region& r : expected) r.enabled = !started || r.id == "date_planner";
      std::vector<Region> got = regions();
      ASSERT_GE(got.size(), expected.size());
      got.resize(expected.size());  // the footer's regions follow
      EXPECT_EQ(got, expected) << k.tab << " started " << started;
    }
  }
}

TEST_F(ScreensTest, WideModulesUseTheDockColumns) {
  uiTab = modeText(kModePrecise);
  Canvas c = canvas(true);
  drawPreciseModule(c, true);
  std::vector<int32_t> quickLefts;
  // The dock gives the first quick button a wider column: the step to the second is 122, then 50
  // between the rest.
  for (const Region& r : regions())
    if (r.id.starts_with("q")) quickLefts.push_back(r.r.Left);
  EXPECT_EQ(quickLefts, (std::vector<int32_t>{1000, 1122, 1172, 1222, 1272, 1322}));
  Canvas h = canvas(true);
  drawHourModule(h, true);
  EXPECT_EQ(regions().back(), (Region{"hour_slider", {636, 707, 1439, 771}, true}));
  Canvas d = canvas(true);
  drawDayModule(d, true);
  // The module is drawn without the tabs, so index 0 is edit_day, the six presets take 1 to 6 and
  // date_planner is 7.
  EXPECT_EQ(regions()[6], (Region{"day_100", {1255, 720, 1341, 760}, true}));
  EXPECT_EQ(regions()[7], (Region{"date_planner", {170, 765, 1430, 811}, true}));
}

TEST_F(ScreensTest, HourTrackClampsTheKnob) {
  struct Case {
    int64_t draft;
    int32_t pos;
    bool filled;
  };
  // The normal bar runs from 500 to 1065.
  for (const Case& k : {Case{30, 1065, true}, Case{-5, 500, false}, Case{0, 500, false}, Case{12, 782, true}}) {
    hourDraft = k.draft;
    Canvas c = canvas();
    drawHourTrack(c, false);
    const std::vector<DrawCall> glyphs = callsOf(K::GlyphIcon);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].glyph, Glyph::Knob);
    EXPECT_EQ(glyphs[0].r, (Rect{k.pos - 10, 312, k.pos + 10, 332})) << k.draft;
    const std::vector<DrawCall> rounds = callsOf(K::Round);
    ASSERT_EQ(rounds.size(), k.filled ? 2u : 1u) << k.draft;
    if (k.filled) {
      EXPECT_EQ(rounds[1].r, (Rect{500, 317, k.pos, 327}));
    }
  }
  std::vector<std::string> ticks;
  // Each label's box starts 18 units left of its tick, so adding 18 recovers the tick's x. The
  // calls are those of the last case above; the ticks do not depend on the draft.
  for (const DrawCall& t : callsOf(K::Text)) ticks.push_back(t.text + "@" + std::to_string(t.r.Left + 18));
  EXPECT_EQ(ticks, (std::vector<std::string>{"0@500", "6@641", "12@782", "18@923", "24@1065"}));
}

TEST_F(ScreensTest, DayPresetActiveLooks) {
  const auto activePresets = [&] {
    std::vector<std::string> out;
    for (const Region& r : regions()) {
      const DrawCall* f = roundAt(r.r);
      // A preset counts as active when its own fill uses the soft accent colour. The prefix keeps
      // out edit_day and date_planner.
      if (r.id.starts_with("day_") && f && f->color == palette(st).accentSoft) out.push_back(r.id);
    }
    return out;
  };
  Canvas c = canvas();
  drawDayModule(c, false);
  EXPECT_EQ(activePresets(), std::vector<std::string>{"day_0"});
  // An empty mode text must look the same as the explicit "none" mode, with day_0 marked.
  st.Mode = TextRef{};  // a fresh installation: nothing chosen either
  Canvas fresh = canvas();
  drawDayModule(fresh, false);
  EXPECT_EQ(activePresets(), std::vector<std::string>{"day_0"});
  st.Mode = modeText(kModeDay);
  st.Days = 15;
  Canvas d = canvas();
  drawDayModule(d, false);
  EXPECT_EQ(activePresets(), std::vector<std::string>{"day_15"});
  // Two ways to mark nothing: day mode with 16, which has no preset, and hour mode with Days at 0,
  // where the matching number alone must not light day_0.
  for (std::string_view mode : {kModeDay, kModeHour}) {
    st.Mode = modeText(mode);
    st.Days = mode == kModeDay ? 16 : 0;
    Canvas e = canvas();
    drawDayModule(e, false);
    EXPECT_TRUE(activePresets().empty()) << mode;
  }
}

TEST_F(ScreensTest, GoalCardTexts) {
  struct Case {
    bool started;
    std::string_view mode, tab, name;
  };
  const Case cases[] = {
      {false, kModeHour, kModeDay, "按天"},  // not started: the tab names the mode
      {true, kModeHour, kModeDay, "按小时"},
      {true, kModePrecise, kModeDay, "精确截止"},
      {true, kModeNone, kModeHour, "按小时"},  // no mode of the three: back to the tab
      {false, kModeNone, "other", "未设置"},
  };
  // The mode in st names the card only after a start; before that, or when it is none of the
  // three, the tab does. If the tab is unknown too, the unset label appears.
  for (const Case& k : cases) {
    st.Started = k.started;
    st.Mode = modeText(k.mode);
    uiTab = internText(k.tab);
    EXPECT_EQ(displayModeName(), k.name) << k.mode << "/" << k.tab;
    Canvas c = canvas();
    drawNormalMain(c);
    ASSERT_NE(textIn({920, 149, 1090, 184}), nullptr);
    EXPECT_EQ(textIn({920, 149, 1090, 184})->text, "当前 · " + std::string(k.name));
  }
  const DrawCall* title = textIn({78, 165, 820, 194});
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "请选择倒计时");
  EXPECT_EQ(title->flags, 32804u);
  EXPECT_EQ(textIn({78, 145, 300, 164})->text, "当前目标");
}

TEST_F(ScreensTest, PreciseHintFreezesOnceATargetIsApplied) {
  const std::string frozen = "预览已冻结 · 点击应用精确时间，再点击开始计时";
  const std::string wheel = "滚轮可微调时 / 分 / 秒 · 点击应用精确时间，再点击开始计时";
  struct Case {
    std::string_view mode;
    int64_t target;
    bool started, wide;
    std::string hint;
  };
  // The frozen hint needs all four at once: precise mode, a nonzero target, not yet started, and
  // the normal view. Each later case breaks one of these and must fall back to the wheel hint.
  const Case cases[] = {
      {kModePrecise, kNow + kDayMs, false, false, frozen},
      {kModePrecise, kNow + kDayMs, true, false, wheel},
      {kModePrecise, 0, false, false, wheel},
      {kModeDay, kNow + kDayMs, false, false, wheel},
      {kModePrecise, kNow + kDayMs, false, true, wheel},
  };
  for (const Case& k : cases) {
    st.Mode = modeText(k.mode);
    st.PreciseTarget = k.target;
    st.Started = k.started;
    hhDraft = 7;
    Canvas c = canvas(k.wide);
    drawPreciseModule(c, k.wide);
    const DrawCall* hint = textIn(k.wide ? Rect{150, 778, 1450, 801} : Rect{80, 365, 1095, 387});
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text, k.hint);
  }
  // Also checks that the wide layout moved the hour field: nothing is written at its normal place,
  // and the draft 7 appears as "07" in the dock.
  EXPECT_EQ(textIn({295, 301, 350, 345}), nullptr);  // last case was wide
  EXPECT_EQ(textIn({370, 719, 428, 761})->text, "07");
}

}  // namespace
}  // namespace qv
