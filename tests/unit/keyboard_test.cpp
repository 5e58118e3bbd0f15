#include <algorithm>
#include <string>
#include <vector>

#include "core/canvas/canvas_size.h"
#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/model/precise.h"
#include "core/screens/screens.h"
#include "core/ui/access_tree.h"
#include "draw/recording_painter.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::UiTest;

class KeyboardTest : public UiTest {
 protected:
  // Draws the main window's frame into the shared region list with its labels and publishes it,
  // as a paint does.
  void frame() {
    painter.calls.clear();
    resetHits(hits);
    hitLabels.clear();
    const std::string_view ring = focusShown ? std::string_view(focusID) : std::string_view();
    Canvas c{painter, palette(st), hits, internText, PointerState{hoverID, pressedID, ring}, activeField, fullscreen,
             &hitLabels};
    drawFrame(c);
    afterFrame();
  }
  // Tabs until the focus is on `id`, at most once round.
  void tabTo(std::string_view id) {
    for (int i = 0; focusID != id && i < 60; ++i) ASSERT_TRUE(key(FocusKey::Tab));
    ASSERT_EQ(focusID, id);
  }
  AccessTree readerTree() const { return coreAccessTree(hits, hitLabels, normalW, normalH, 0); }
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
  tabTo("day_7");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(dayDraft, 7);
  EXPECT_EQ(st.TotalMs, 7 * kDayMs) << "the 7-day choice is taken";
  // Start is enabled now and comes after the module in the reading order.
  tabTo("start");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_TRUE(st.Started);
  EXPECT_TRUE(st.Running);
}

TEST_F(KeyboardTest, TheFocusTakesThePlaceOfThePressedButtonAndIsAnnounced) {
  setDay(7);
  frame();
  tabTo("start");
  AccessAnnouncer announcer;
  announcer.update(readerTree(), 0);
  // Each press makes the pressed button unavailable; the one in its place takes the focus.
  const std::pair<std::string_view, std::string_view> steps[] = {
      {"start", "pause"}, {"pause", "resume"}, {"resume", "pause"}};
  int64_t ms = 0;
  for (const auto& [pressed, next] : steps) {
    ASSERT_EQ(focusID, pressed);
    ASSERT_TRUE(key(FocusKey::Press)) << pressed;
    EXPECT_EQ(focusID, next) << "after " << pressed;
    const AccessTree t = readerTree();
    ASSERT_GE(t.focused, 0) << "after " << pressed;
    EXPECT_EQ(t.nodes[size_t(t.focused)].key, next);
    const std::vector<AccessEvent> events = announcer.update(t, ms += 2000);
    EXPECT_NE(std::ranges::find(events, AccessEvent{AccessEventKind::Focus, t.focused}), events.end())
        << "no focus event after " << pressed;
  }
  frame();  // the repaint the move asked for
  EXPECT_EQ(ringStrokes().size(), 4u) << "the ring shows where the focus went";
}

// The planner's opener goes with the day module once the planner applies a deadline (or a command
// does): the focus goes on to the stop that follows where it was, and, having no place of the
// user's, follows the host's presses of the precise tab, apply and start, to 暂停, which took
// start's place. It is announced there and Tab goes on from it; it never falls to the window.
TEST_F(KeyboardTest, AFocusWhoseRegionIsGoneMovesOnAndFollowsTheHostsSteps) {
  uiTab = internText(kModeDay);
  frame();
  tabTo("date_planner");
  AccessAnnouncer announcer;
  announcer.update(readerTree(), 0);
  const auto remotePress = [&](std::string_view id) {
    const HitRecord* h = std::find_if(hits.ptr, hits.ptr + hits.len, [id](const HitRecord& r) { return r.id.view() == id; });
    ASSERT_NE(h, hits.ptr + hits.len) << id;
    const Point at{(h->Left + h->Right) / 2, (h->Top + h->Bottom) / 2};
    onButtonDown(at, ClickSource::Remote);
    onButtonUp(at);
    frame();
  };
  remotePress("tab_precise");
  EXPECT_FALSE(focusID.empty());
  EXPECT_NE(focusID, "date_planner");
  setPreciseDrafts(nowMs() + kHourMs);
  frame();
  remotePress("precise_apply");
  remotePress("start");
  ASSERT_TRUE(st.Started && st.Running);
  EXPECT_EQ(focusID, "pause");
  const AccessTree t = readerTree();
  ASSERT_GE(t.focused, 0) << "the reader's focus is on no region";
  EXPECT_EQ(t.nodes[size_t(t.focused)].key, "pause");
  const std::vector<AccessEvent> events = announcer.update(t, 2000);
  EXPECT_NE(std::ranges::find(events, AccessEvent{AccessEventKind::Focus, t.focused}), events.end());
  EXPECT_TRUE(key(FocusKey::Tab));
  EXPECT_EQ(focusID, "reset");
  // Placed by a key now: another program's presses leave it.
  remotePress("pause");
  EXPECT_EQ(focusID, "reset");
}

TEST_F(KeyboardTest, AScreenOpensOnItsFirstItemAndClosesBackToItsOpener) {
  frame();
  tabTo("settings");
  ASSERT_TRUE(key(FocusKey::Press));
  ASSERT_TRUE(settingsOpen);
  EXPECT_EQ(focusID, "custom_accent");
  ASSERT_TRUE(key(FocusKey::Tab));
  ASSERT_TRUE(key(FocusKey::Press));
  ASSERT_TRUE(pickerOpen);
  EXPECT_EQ(focusID, "picker_sv");
  tabTo("picker_cancel");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(focusID, "custom_hint") << "back to the button that opened the colour editor";
  ASSERT_TRUE(key(FocusKey::ShiftTab));
  ASSERT_TRUE(key(FocusKey::Press));
  tabTo("picker_apply");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(focusID, "custom_accent");
  tabTo("settings_back");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_FALSE(settingsOpen);
  EXPECT_EQ(focusID, "settings");
  // Closed another way (Escape clears the flag), the same.
  ASSERT_TRUE(key(FocusKey::Press));
  ASSERT_EQ(focusID, "custom_accent");
  settingsOpen = false;
  frame();
  EXPECT_EQ(focusID, "settings");
  frame();
  EXPECT_EQ(ringStrokes().size(), 4u) << "the ring where the focus went";
}

TEST_F(KeyboardTest, ClicksFromAnotherProgramLeaveTheKeyboardWhereItWas) {
  setDay(7);
  frame();
  tabTo("compact");
  ASSERT_TRUE(key(FocusKey::Press));
  EXPECT_EQ(qvCoreShared.ext.compactRequest, 1);
  // Meanwhile the compact timer's start, pause and resume arrive as clicks on the window.
  for (std::string_view id : {"start", "pause", "resume"}) {
    const HitRecord& h = *std::find_if(hits.ptr, hits.ptr + hits.len, [id](const HitRecord& r) { return r.id.view() == id; });
    const Point at{(h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2};
    onButtonDown(at, ClickSource::Remote);
    onButtonUp(at);
    frame();
  }
  EXPECT_TRUE(st.Running) << "the clicks did what they do";
  EXPECT_EQ(focusID, "compact") << "back from the compact timer, the keyboard goes on from its opener";
  EXPECT_EQ(ringStrokes().size(), 4u);
}

// A yes/no switch is one stop for the keys, at its chosen choice (a radio group); a reader is
// given both choices.
TEST_F(KeyboardTest, TheSettingsPageIsReadCardByCardTopToBottom) {
  settingsOpen = true;
  st.MinimizeToTray = st.ShowClock = true;
  st.CloseToTray = st.KeepAwake = st.AutoStart = st.AutoTheme = false;
  frame();
  const std::vector<std::string> head = {
      "theme_0", "theme_1", "theme_2", "theme_3", "compact", "topmost", "fullscreen", "settings",
      // appearance, then data and recovery, then window and system
      "custom_accent", "custom_hint", "open_config"};
  std::vector<std::string> keys = head, read = head;
  for (const char* s : {"set_mintray_yes", "set_closetray_no", "set_showclock_yes", "set_keepawake_no",
                        "set_autostart_no", "set_autotheme_no", "settings_back"})
    keys.emplace_back(s);
  for (const char* s : {"set_mintray_no", "set_mintray_yes", "set_closetray_no", "set_closetray_yes",
                        "set_showclock_no", "set_showclock_yes", "set_keepawake_no", "set_keepawake_yes",
                        "set_autostart_no", "set_autostart_yes", "set_autotheme_no", "set_autotheme_yes",
                        "settings_back"})
    read.emplace_back(s);
  EXPECT_EQ(order(), keys);
  std::vector<std::string> reader;
  for (const AccessNode& n : readerTree().nodes) reader.push_back(n.key);
  std::erase(reader, "status");
  EXPECT_EQ(reader, read) << "a reader reads both choices of each switch, in the same order";
  fullscreen = true;
  frame();
  EXPECT_EQ(order(), keys) << "and so in the wide view";
  // Chosen by the arrows, the other choice is the switch's stop from then on.
  tabTo("set_closetray_no");
  key(FocusKey::Right);
  EXPECT_TRUE(st.CloseToTray);
  key(FocusKey::Tab);
  EXPECT_EQ(focusID, "set_showclock_yes");
  key(FocusKey::ShiftTab);
  EXPECT_EQ(focusID, "set_closetray_yes");
}

TEST_F(KeyboardTest, TheHourTrackTakesTheSliderKeys) {
  uiTab = internText(kModeHour);
  frame();
  struct Case {
    FocusKey key;
    int64_t from, to;
  } cases[] = {
      {FocusKey::Right, 5, 6},   {FocusKey::Left, 5, 4},      {FocusKey::Up, 5, 6},
      {FocusKey::Down, 5, 4},    {FocusKey::PageUp, 5, 11},   {FocusKey::PageDown, 20, 14},
      {FocusKey::PageDown, 3, 0}, {FocusKey::PageUp, 22, 24}, {FocusKey::Home, 9, 0},
      {FocusKey::End, 9, 24},
  };
  for (const Case& c : cases) {
    setHourLive(c.from, false);
    focusID = "hour_slider";
    EXPECT_TRUE(key(c.key));
    EXPECT_EQ(hourDraft, c.to) << int(c.key) << " from " << c.from;
    EXPECT_EQ(focusID, "hour_slider");
  }
}

// Up and Down on a focused number box step it as the wheel does: the time boxes stop at their
// limits, the day box takes its own.
TEST_F(KeyboardTest, UpAndDownStepAFocusedNumberBoxAsTheWheelDoes) {
  struct Case {
    std::string_view tab, box;
    int64_t* draft;
    int64_t from;
    FocusKey key;
    int64_t to;
  } cases[] = {
      {kModePrecise, "edit_hh", &hhDraft, 9, FocusKey::Up, 10},   {kModePrecise, "edit_hh", &hhDraft, 23, FocusKey::Up, 23},
      {kModePrecise, "edit_mm", &mmDraft, 0, FocusKey::Down, 0},  {kModePrecise, "edit_mm", &mmDraft, 30, FocusKey::Down, 29},
      {kModePrecise, "edit_ss", &ssDraft, 59, FocusKey::Up, 59},  {kModePrecise, "edit_ss", &ssDraft, 1, FocusKey::Down, 0},
      {kModeDay, "edit_day", &dayDraft, 7, FocusKey::Up, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.from));
    uiTab = internText(c.tab);
    *c.draft = c.from;
    frame();
    focusID = c.box;
    EXPECT_TRUE(key(c.key));
    EXPECT_EQ(*c.draft, c.to);
    EXPECT_EQ(focusID, c.box);
  }
}

TEST_F(KeyboardTest, ArrowsOnAYesNoSwitchSelect) {
  settingsOpen = true;
  st.ShowClock = true;
  frame();
  focusID = "set_showclock_yes";
  struct Case {
    FocusKey key;
    std::string_view focus;
    bool on;
  } cases[] = {
      {FocusKey::Left, "set_showclock_no", false}, {FocusKey::Left, "set_showclock_no", false},
      {FocusKey::Right, "set_showclock_yes", true}, {FocusKey::Up, "set_showclock_no", false},
      {FocusKey::Down, "set_showclock_yes", true},
  };
  for (const Case& c : cases) {
    key(c.key);
    EXPECT_EQ(focusID, c.focus) << int(c.key);
    EXPECT_EQ(st.ShowClock, c.on) << int(c.key);
  }
}

TEST_F(KeyboardTest, TheColourEditorsSlidersAreStopsMovedByKeys) {
  openPicker(PickerTarget::Accent);
  frame();
  std::vector<std::string> stops = order();
  stops.erase(stops.begin(), stops.begin() + 8);  // the header
  EXPECT_EQ(stops, (std::vector<std::string>{"picker_sv", "picker_hue", "picker_apply", "picker_cancel"}));
  struct Case {
    std::string_view slider;
    FocusKey key;
    double h, s, v;  // before
    double wantH, wantS, wantV;
  } cases[] = {
      {"picker_sv", FocusKey::Right, 0, 0.5, 0.5, 0, 0.51, 0.5},
      {"picker_sv", FocusKey::Left, 0, 0.5, 0.5, 0, 0.49, 0.5},
      {"picker_sv", FocusKey::Up, 0, 0.5, 0.5, 0, 0.5, 0.51},
      {"picker_sv", FocusKey::Down, 0, 0.5, 0.5, 0, 0.5, 0.49},
      {"picker_sv", FocusKey::PageUp, 0, 0.5, 0.95, 0, 0.5, 1},
      {"picker_sv", FocusKey::PageDown, 0, 0.5, 0.5, 0, 0.5, 0.4},
      {"picker_sv", FocusKey::Home, 0, 0.5, 0.5, 0, 0, 0.5},
      {"picker_sv", FocusKey::End, 0, 0.5, 0.5, 0, 1, 0.5},
      {"picker_sv", FocusKey::Right, 0, 1, 0.5, 0, 1, 0.5},
      {"picker_hue", FocusKey::Down, 100, 1, 1, 101, 1, 1},
      {"picker_hue", FocusKey::Up, 100, 1, 1, 99, 1, 1},
      {"picker_hue", FocusKey::Right, 100, 1, 1, 101, 1, 1},
      {"picker_hue", FocusKey::Left, 0.5, 1, 1, 0, 1, 1},
      {"picker_hue", FocusKey::PageDown, 100, 1, 1, 130, 1, 1},
      {"picker_hue", FocusKey::PageUp, 100, 1, 1, 70, 1, 1},
      {"picker_hue", FocusKey::Home, 100, 1, 1, 0, 1, 1},
      {"picker_hue", FocusKey::End, 100, 1, 1, 359, 1, 1},
  };
  for (const Case& c : cases) {
    pickerHue = c.h, pickerSat = c.s, pickerVal = c.v;
    focusID = c.slider;
    EXPECT_TRUE(key(c.key));
    EXPECT_EQ(focusID, c.slider);
    EXPECT_NEAR(pickerHue, c.wantH, 1e-9) << c.slider << " " << int(c.key);
    EXPECT_NEAR(pickerSat, c.wantS, 1e-9) << c.slider << " " << int(c.key);
    EXPECT_NEAR(pickerVal, c.wantV, 1e-9) << c.slider << " " << int(c.key);
  }
  // A reader hears both sliders, the field by the colour's hex.
  pickerHue = 0, pickerSat = 0.5, pickerVal = 0.5;
  focusID = "picker_sv";
  key(FocusKey::End);
  const AccessTree t = readerTree();
  const auto sv = std::ranges::find(t.nodes, "picker_sv", &AccessNode::key);
  const auto hue = std::ranges::find(t.nodes, "picker_hue", &AccessNode::key);
  ASSERT_NE(sv, t.nodes.end());
  ASSERT_NE(hue, t.nodes.end());
  EXPECT_EQ(sv->role, AccessRole::Slider);
  EXPECT_EQ(sv->value, "#7F0000");
  EXPECT_EQ(hue->name, "色相");
  EXPECT_EQ(t.focused, sv - t.nodes.begin());
}

TEST_F(KeyboardTest, AnUnreadableDateShowsItsReasonInThePreciseModuleAndIsRead) {
  uiTab = internText(kModePrecise);
  dateRefusal = "无法识别的日期";
  frame();
  EXPECT_TRUE(std::ranges::any_of(painter.calls, [](const DrawCall& d) {
    return d.kind == DrawCall::Kind::Text && d.text == "无法识别的日期";
  }));
  // A reader hears it where it is drawn: after the module's last row (the quick targets), before
  // the countdown panel's title.
  const AccessTree t = readerTree();
  const auto reason = std::ranges::find(t.nodes, "date_refusal", &AccessNode::key);
  ASSERT_NE(reason, t.nodes.end()) << "the reason is not read";
  EXPECT_EQ(reason->role, AccessRole::StaticText);
  EXPECT_EQ(reason->name, "无法识别的日期");
  EXPECT_EQ(reason->r, (Rect{80, 365, 1095, 387}));
  EXPECT_EQ(std::prev(reason)->key, "q24");
  dateRefusal = "";
  frame();
  EXPECT_TRUE(std::ranges::none_of(readerTree().nodes, [](const AccessNode& n) { return n.key == "date_refusal"; }))
      << "read after it was cleared";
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
  tabTo("fullscreen");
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
  // below. Disabled regions, a second region of one id and the hidden version label are no stops.
  region("row2_right", {500, 100, 560, 140});
  region("tall", {300, 50, 400, 120});
  region("row1_left", {10, 70, 60, 110});
  region("row1_low", {100, 105, 150, 118});  // centre 111, inside the tall one's height
  region("row2_left", {10, 121, 60, 150});   // centre 135, below it
  region("off", {200, 60, 250, 100}, false);
  region("tall", {700, 0, 800, 20});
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

// Text and symbols drawn in the accent stay readable whatever accent was chosen: #0003D6 on the
// dark base drew the brand, the plan, the version and the active settings button at 1.7 : 1. Every
// text and symbol of the main and settings pages in the accent's text colour keeps 4.5 : 1 to every
// surface, and no text is drawn in the chosen accent itself where that does not; fills, borders and
// swatches keep the chosen accent.
TEST_F(KeyboardTest, TextDrawnInTheAccentStaysReadableWithAnyChosenAccent) {
  for (const Color accent : {rgb(0, 3, 214), rgb(14, 38, 66), rgb(255, 255, 255), rgb(230, 160, 40)}) {
    SCOPED_TRACE(accent);
    st.Theme = kThemeCustom;
    st.CustomAccent = accent;
    st.TopMost = true;  // its button drawn active, its symbol in the accent
    const Palette p = palette(st);
    ASSERT_EQ(p.accent, accent) << "the chosen colour is kept";
    const std::array<Color, 5> surfaces = regionSurfaces(p);
    for (const bool settings : {false, true}) {
      settingsOpen = settings;
      frame();
      int accentInk = 0;
      for (const DrawCall& d : painter.calls) {
        if (d.kind != DrawCall::Kind::Text && d.kind != DrawCall::Kind::GlyphIcon) continue;
        if (d.color != accentTextColor(p)) continue;
        ++accentInk;
        for (const Color s : surfaces) EXPECT_GE(contrastRatio(d.color, s), kAccentTextContrast) << d.text;
      }
      EXPECT_GT(accentInk, 0) << "nothing drawn in the accent's text colour";
      // No text in the chosen accent itself (its swatches are drawn in it, as they should be).
      for (const DrawCall& d : painter.calls) {
        if (d.kind == DrawCall::Kind::Text && d.color == accent)
          for (const Color s : surfaces) EXPECT_GE(contrastRatio(accent, s), kAccentTextContrast) << d.text;
      }
    }
  }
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
