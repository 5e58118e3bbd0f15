#include <algorithm>
#include <string>
#include <vector>

#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/screens/screens.h"
#include "draw/recording_painter.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::UiTest;

class KeyboardTest : public UiTest {
 protected:
  // Draws the main window's frame into the shared region list, as a paint does.
  void frame() {
    painter.calls.clear();
    resetHits(hits);
    const std::string_view ring = focusShown ? std::string_view(focusID) : std::string_view();
    Canvas c{painter, palette(st), hits, internText, PointerState{hoverID, pressedID, ring}, activeField, fullscreen};
    drawFrame(c);
  }
  // A key, then the frame it causes.
  bool key(FocusKey k) {
    const bool handled = onFocusKey(k);
    frame();
    return handled;
  }
  std::vector<std::string> order() const {
    std::vector<std::string> ids;
    for (const FocusStop& s : readingOrder(hits)) ids.emplace_back(s.id);
    return ids;
  }
  // The ring's four strokes, when drawn.
  std::vector<DrawCall> ringStrokes() const {
    std::vector<DrawCall> strokes;
    const Color ring = focusRingColor(palette(st));
    for (const DrawCall& c : painter.calls)
      if (c.kind == DrawCall::Kind::Line && c.color == ring && c.size == kFocusRingWidth) strokes.push_back(c);
    return strokes;
  }
  RecordingPainter painter;
};

TEST_F(KeyboardTest, TabFollowsTheReadingOrderOfTheDrawnRegions) {
  frame();
  // Header row left to right (theme dots, then the icon buttons), the tabs, the day module row by
  // row, then the countdown's buttons and the footer; disabled regions are no stops.
  const std::vector<std::string> expected = {
      "theme_0", "theme_1", "theme_2", "theme_3", "compact", "topmost", "fullscreen", "settings",
      "tab_day", "tab_hour", "tab_precise", "edit_day", "day_0", "day_7", "day_15", "day_30", "day_60", "day_100",
      "date_planner", "reminder"};
  EXPECT_EQ(order(), expected);
  for (const std::string& id : expected) {
    ASSERT_TRUE(key(FocusKey::Tab));
    EXPECT_EQ(focusID, id);
  }
  EXPECT_TRUE(key(FocusKey::Tab));
  EXPECT_EQ(focusID, expected.front()) << "round at the end";
  EXPECT_TRUE(key(FocusKey::ShiftTab));
  EXPECT_EQ(focusID, expected.back()) << "and backwards";
}

TEST_F(KeyboardTest, AKeyboardOnlyRunStartsTheCountdownThroughTheClickPath) {
  frame();
  while (focusID != "day_7") ASSERT_TRUE(key(FocusKey::Tab));
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(dayDraft, 7);
  EXPECT_EQ(st.TotalMs, 7 * kDayMs) << "the 7-day choice is taken";
  // Start is enabled now and comes after the module in the reading order.
  for (int i = 0; focusID != "start" && i < 40; ++i) ASSERT_TRUE(key(FocusKey::Tab));
  ASSERT_EQ(focusID, "start");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_TRUE(st.Started);
  EXPECT_TRUE(st.Running);
  // Start is disabled now: the next Tab goes on from where it was, to pause.
  ASSERT_TRUE(key(FocusKey::Tab));
  EXPECT_EQ(focusID, "pause");
}

TEST_F(KeyboardTest, TheRingShowsOnKeyUseOnlyAndHidesAtAClick) {
  frame();
  EXPECT_TRUE(ringStrokes().empty());
  key(FocusKey::Tab);
  const std::vector<DrawCall> strokes = ringStrokes();
  ASSERT_EQ(strokes.size(), 4u);
  // Around theme_0's region, kFocusRingGap outside it.
  const HitRecord& dot = *std::find_if(hits.ptr, hits.ptr + hits.len, [](const HitRecord& h) {
    return h.id.view() == "theme_0";
  });
  EXPECT_EQ(strokes[0].r, (Rect{dot.Left - kFocusRingGap, dot.Top - kFocusRingGap, dot.Right + kFocusRingGap,
                                dot.Top - kFocusRingGap}));
  // A click hides it; the keyboard goes on from the clicked region (tab_hour, 300..400 x 224..260).
  click({350, 242});
  frame();
  EXPECT_TRUE(ringStrokes().empty());
  EXPECT_EQ(textView(uiTab), kModeHour) << "the click did what it does";
  key(FocusKey::Tab);
  EXPECT_EQ(focusID, "tab_precise");
  EXPECT_EQ(ringStrokes().size(), 4u);
}

TEST_F(KeyboardTest, TheFullscreenViewAndTheSettingsPageAreReachedAlike) {
  fullscreen = true;
  frame();
  std::vector<std::string> wide = order();
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.front(), "theme_0") << "the header leads";
  EXPECT_NE(std::ranges::find(wide, "day_7"), wide.end());
  EXPECT_EQ(wide.back(), "reminder") << "the footer ends it";
  while (focusID != "fullscreen") ASSERT_TRUE(key(FocusKey::Tab));
  EXPECT_EQ(ringStrokes().size(), 4u) << "the ring on the wide canvas";
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(win.fullscreenToggles, 1) << "pressed as a click presses it";

  fullscreen = false;
  settingsOpen = true;
  frame();
  focusID.clear();
  ASSERT_TRUE(key(FocusKey::Tab));
  EXPECT_EQ(focusID, "theme_0");
  const std::vector<std::string> page = order();
  EXPECT_NE(std::ranges::find(page, "set_showclock_yes"), page.end());
  EXPECT_EQ(std::ranges::find(page, "version_secret"), page.end()) << "the hidden label is not announced by a stop";
}

TEST_F(KeyboardTest, RowsGroupByVerticalCentreAndSkipWhatIsNoStop) {
  // A tall region anchors a row of shorter ones whose centres lie within it; the next row starts
  // below. Disabled regions, a second region of one id and drag surfaces are no stops.
  region("row2_right", {500, 100, 560, 140});
  region("tall", {300, 50, 400, 120});
  region("row1_left", {10, 70, 60, 110});
  region("row1_low", {100, 105, 150, 118});  // centre 111, inside the tall one's height
  region("row2_left", {10, 121, 60, 150});   // centre 135, below it
  region("off", {200, 60, 250, 100}, false);
  region("tall", {700, 0, 800, 20});
  region("picker_sv", {0, 200, 100, 300});
  region("version_secret", {0, 400, 100, 450});
  EXPECT_EQ(order(), (std::vector<std::string>{"row1_left", "row1_low", "tall", "row2_left", "row2_right"}));

  // A focus that is gone goes on from where it was, either way; none starts at an end.
  EXPECT_EQ(nextFocus(hits, "off", Rect{200, 60, 250, 100}, false), "tall");
  EXPECT_EQ(nextFocus(hits, "off", Rect{200, 60, 250, 100}, true), "row1_low");
  EXPECT_EQ(nextFocus(hits, "gone", Rect{900, 900, 950, 950}, false), "row1_left");
  EXPECT_EQ(nextFocus(hits, "", {}, false), "row1_left");
  EXPECT_EQ(nextFocus(hits, "", {}, true), "row2_right");
  EXPECT_EQ(rowNeighbour(hits, "row1_low", 1), "tall");
  EXPECT_EQ(rowNeighbour(hits, "row1_low", -1), "row1_left");
  EXPECT_EQ(rowNeighbour(hits, "tall", 1), "") << "no wrap to the next row";
  resetHits(hits);
  EXPECT_EQ(nextFocus(hits, "tall", {}, false), "");
}

TEST_F(KeyboardTest, ArrowsMoveAlongQuickChoicesThemeDotsAndTheHourTrack) {
  uiTab = internText(kModePrecise);
  frame();
  focusID = "q1";
  ASSERT_TRUE(key(FocusKey::Right));
  EXPECT_EQ(focusID, "q3");
  ASSERT_TRUE(key(FocusKey::Left));
  ASSERT_TRUE(key(FocusKey::Left));
  EXPECT_EQ(focusID, "qtom");
  focusID = "theme_1";
  ASSERT_TRUE(key(FocusKey::Right));
  EXPECT_EQ(focusID, "theme_2");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(st.Theme, kThemeTeal);

  uiTab = internText(kModeHour);
  frame();
  focusID = "hour_slider";
  const int64_t before = hourDraft;
  ASSERT_TRUE(key(FocusKey::Right));
  EXPECT_EQ(hourDraft, before + 1) << "the track moves the hour, not the focus";
  ASSERT_TRUE(key(FocusKey::Left));
  ASSERT_TRUE(key(FocusKey::Left));
  EXPECT_EQ(hourDraft, std::max<int64_t>(before - 1, 0));
  EXPECT_EQ(focusID, "hour_slider");
}

TEST(FocusRing, StandsOutFromEverySurfaceInEveryTheme) {
  EXPECT_NEAR(contrastRatio(rgb(0, 0, 0), rgb(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(rgb(94, 91, 224), rgb(94, 91, 224)), 1.0, 1e-9);
  EXPECT_NEAR(contrastRatio(rgb(118, 118, 118), rgb(255, 255, 255)), 4.54, 0.01);
  struct Case {
    const char* name;
    int64_t theme;
    Color customAccent;
  };
  const Case cases[] = {
      {"light", kThemeLight, 0},        {"indigo", kThemeIndigo, 0},
      {"teal", kThemeTeal, 0},          {"rose", kThemeRose, 0},
      {"custom navy", kThemeCustom, rgb(20, 40, 90)},   {"custom near the card", kThemeCustom, rgb(14, 38, 66)},
      {"custom white", kThemeCustom, rgb(255, 255, 255)}, {"custom amber", kThemeCustom, rgb(230, 160, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State s{};
    s.Theme = c.theme;
    s.CustomAccent = c.customAccent;
    const Palette p = palette(s);
    const Color ring = focusRingColor(p);
    for (const Color surface : regionSurfaces(p)) EXPECT_GE(contrastRatio(ring, surface), kFocusRingContrast);
    // The accent itself where it already stands out.
    const bool accentStandsOut = std::ranges::all_of(
        regionSurfaces(p), [&p](Color s) { return contrastRatio(p.accent, s) >= kFocusRingContrast; });
    if (accentStandsOut) {
      EXPECT_EQ(ring, p.accent);
    }
  }
}

}  // namespace
}  // namespace qv
