// The finish overlay, the reset hint and the date planner without windows: where they go, what
// they draw, which button a click or a key means, what a screen reader is told, which deadline the
// pickers offer and read, and what applying asks of the core, in which order. Local times are
// Berlin's (the tests' TZ).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "draw/dpi.h"
#include "draw/recording_painter.h"
#include "draw/system_colors.h"
#include "host/model/palette.h"
#include "host/ui/command.h"
#include "host/ui/compact_widget.h"
#include "host/ui/date_planner.h"
#include "host/ui/finish_overlay.h"

namespace qv::host {
namespace {

using K = DrawCall::Kind;

// Turns a position and size into the edges Rect stores. Right and Bottom lie one past the last
// pixel, so at(92, 70, 112, 30) ends at 204 and 100.
Rect at(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

// [SECTION] Finish overlay

TEST(FinishCard, SizeFollowsSmallCoversAndStopsAtTheMinimum) {
  struct Case {
    const char* name;
    Rect bounds;
    int32_t dpi;
    Rect card;
  };
  // At 96 DPI the expected width is the covered width less 40, held between 260 and 420, and the
  // height is 130. The card is centred: for 400 x 150 at (100, 200) the width is 360, the left
  // edge 100 + 40 / 2 = 120 and the top 200 + 20 / 2 = 210. Halves are cut toward zero, also below
  // zero: at 120 DPI the minimum is 325 wide, and (250 - 325) / 2 gives -37.
  const Case cases[] = {
      // Never lower than the card: its buttons need the height.
      {"core window 400 x 150", at(100, 200, 400, 150), 96, at(120, 210, 360, 130)},
      {"core window 250 x 90: minimum, larger than the veil", at(0, 0, 250, 90), 96, at(-5, -20, 260, 130)},
      {"compact widget 620 x 220", at(640, 300, 620, 220), 96, at(740, 345, 420, 130)},
      {"full core window", at(380, 90, 1160, 900), 96, at(750, 475, 420, 130)},
      {"460 wide is no longer small", at(0, 0, 460, 160), 96, at(20, 15, 420, 130)},
      {"459 wide is", at(0, 0, 459, 159), 96, at(20, 14, 419, 130)},
      {"odd remainder truncates", at(0, 0, 1001, 301), 96, at(290, 85, 420, 130)},
      // Every size of the card is at 96 DPI: at 150 % the widget is 930 x 330, the card 630 x 195.
      {"compact widget at 144 DPI", at(640, 300, 930, 330), 144, at(790, 367, 630, 195)},
      {"690 wide is small at 144 DPI", at(0, 0, 689, 239), 144, at(30, 22, 629, 195)},
      {"minimum at 120 DPI", at(0, 0, 250, 90), 120, at(-37, -36, 325, 163)},
      {"minimum at 192 DPI", at(0, 0, 250, 90), 192, at(-135, -85, 520, 260)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(finishCardRect(c.bounds, c.dpi), c.card);
  }
}

// The first row passes true for the flag that selects the monitor and still expects the widget, so
// the widget outranks it. The core window is the answer when there is neither a widget nor that
// flag.
TEST(FinishCard, CoversTheWidgetTheMonitorOrTheCoreWindow) {
  const Rect widget = at(640, 300, 620, 220), monitor = at(0, 0, 1920, 1080), core = at(380, 90, 1160, 900);
  EXPECT_EQ(finishBounds({widget, true, monitor, core}), widget) << "the widget wins in compact mode";
  EXPECT_EQ(finishBounds({std::nullopt, true, monitor, core}), monitor);
  EXPECT_EQ(finishBounds({std::nullopt, false, monitor, core}), core);
}

// placeFinish returns a rectangle when the window has to move and nullopt when it can stay, and it
// remembers the bounds it answered for. Clearing placed forces a new answer for bounds that did
// not change, which a card shown a second time needs.
TEST(FinishCard, IsPlacedOnlyWhenTheCoveredBoundsChange) {
  FinishState s;
  const Rect a = at(0, 0, 400, 150), b = at(10, 0, 400, 150);
  EXPECT_EQ(placeFinish(s, a, 96), finishCardRect(a, 96));
  EXPECT_EQ(placeFinish(s, a, 96), std::nullopt);
  EXPECT_EQ(placeFinish(s, b, 144), finishCardRect(b, 144));
  EXPECT_EQ(s.lastBounds, b);
  s.placed = false;  // shown again
  EXPECT_EQ(placeFinish(s, b, 96), finishCardRect(b, 96));
}

// Three things must hold together for the hint to be armed: the overlay was visible, the remaining
// time is 0, and the countdown is still started. The overlay's own flags are cleared in every
// case, whether or not the hint is armed.
TEST(FinishCard, DismissArmsTheHintOnlyWhenTheOverlayWasUpAtZero) {
  struct Case {
    const char* name;
    bool visible;
    int64_t rem;
    bool arms;
  };
  const Case cases[] = {
      {"at zero", true, 0, true},
      {"time left again", true, 5000, false},
      {"overlay not up", false, 0, false},
      {"reset meanwhile", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.finish = {.visible = c.visible, .placed = true, .lastBounds = at(0, 0, 10, 10)};
    // Both flags start as true so that the checks below prove the dismissal cleared them; a hint
    // left marked as placed would not be positioned again.
    app.hint.shown = app.hint.placed = true;
    app.rem = c.rem;
    // Values other than the defaults, so that comparing the snapshot with the state shows a real
    // copy. The snapshot ties the hint to the countdown that ended.
    app.state.Mode = "hour";
    app.state.EndAt = 1234;
    // The row's name decides this flag: renaming "reset meanwhile" without changing this line
    // would turn that row into a started countdown at zero, which arms the hint.
    app.state.Started = std::string_view(c.name) != "reset meanwhile";
    EXPECT_EQ(dismissFinishState(app), c.arms);
    EXPECT_FALSE(app.finish.visible);
    EXPECT_FALSE(app.finish.placed);
    EXPECT_EQ(app.hint.active, c.arms);
    if (c.arms) {
      EXPECT_FALSE(app.hint.shown);
      EXPECT_FALSE(app.hint.placed);
      EXPECT_EQ(app.hint.snapshot, app.state);
    }
  }
}

TEST(FinishCard, LaysOutItsTextsAndTwoButtonsThatFitTheNarrowestCard) {
  struct Case {
    int32_t w;
    FinishCardLayout l;
  };
  // The two buttons and their gap take 112 + 12 + 112 = 236 pixels and are centred as one group:
  // (420 - 236) / 2 = 92 puts the second at 92 + 124 = 216. On the narrowest card the margin
  // shrinks to (260 - 236) / 2 = 12. The texts keep 16 pixels on both sides.
  const Case cases[] = {
      {420, {at(16, 6, 388, 40), at(16, 44, 388, 22), at(92, 70, 112, 30), at(216, 70, 112, 30), at(16, 103, 388, 22)}},
      {260, {at(16, 6, 228, 40), at(16, 44, 228, 22), at(12, 70, 112, 30), at(136, 70, 112, 30), at(16, 103, 228, 22)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const FinishCardLayout l = finishCardLayout(at(0, 0, c.w, 130));
    EXPECT_EQ(l.title, c.l.title);
    EXPECT_EQ(l.goal, c.l.goal);
    EXPECT_EQ(l.snooze5, c.l.snooze5);
    EXPECT_EQ(l.snooze15, c.l.snooze15);
    EXPECT_EQ(l.note, c.l.note);
  }
  // Half-open, tested on the same rectangles.
  const Rect card = at(0, 0, 420, 130);
  // The first button covers x 92 to 203 and y 70 to 99. Thus (203, 99) is its last pixel, x 204
  // already lies in the gap, and y 100 is just below both buttons.
  EXPECT_EQ(finishButtonAt(card, {92, 70}), FinishButton::Snooze5);
  EXPECT_EQ(finishButtonAt(card, {203, 99}), FinishButton::Snooze5);
  EXPECT_EQ(finishButtonAt(card, {204, 80}), FinishButton::None);
  EXPECT_EQ(finishButtonAt(card, {216, 80}), FinishButton::Snooze15);
  EXPECT_EQ(finishButtonAt(card, {300, 100}), FinishButton::None);
  EXPECT_EQ(finishButtonAt(card, {200, 20}), FinishButton::None);
}

// The command carries a length and no deadline, 5 * 60'000 = 300'000 ms, so the end is worked out
// from the time at which the command is run, not from when the card appeared.
TEST(FinishCard, SnoozeButtonsStartThatManyMinutesFromNow) {
  EXPECT_EQ(finishButtonText(FinishButton::Snooze5), "再延 5 分钟");
  EXPECT_EQ(finishButtonText(FinishButton::Snooze15), "再延 15 分钟");
  EXPECT_EQ(snoozeMinutes(FinishButton::Snooze5), 5);
  EXPECT_EQ(snoozeMinutes(FinishButton::Snooze15), 15);
  EXPECT_EQ(snoozeCommand(5), (CountdownCommand{.kind = CommandKind::For, .lengthMs = 300'000}));
  EXPECT_EQ(snoozeCommand(15), (CountdownCommand{.kind = CommandKind::For, .lengthMs = 900'000}));
}

TEST(FinishCardKeyboard, TabGoesRoundTheButtonsEnterPressesOrDismissesEscapeDismisses) {
  using B = FinishButton;
  using A = FinishAct;
  using Key = FinishKey;
  // Tab and Shift+Tab wrap between the two buttons, and from None they enter at the first or the
  // last. With no button focused Enter dismisses the card but Space does nothing. The action names
  // the button it snoozes with, and keys other than the two Tabs leave the focus where it was.
  const struct {
    B at;
    Key key;
    FinishAction action;
    B focus;
  } cases[] = {
      {B::None, Key::Tab, {}, B::Snooze5},           {B::Snooze5, Key::Tab, {}, B::Snooze15},
      {B::Snooze15, Key::Tab, {}, B::Snooze5},       {B::None, Key::ShiftTab, {}, B::Snooze15},
      {B::Snooze5, Key::ShiftTab, {}, B::Snooze15},  {B::Snooze15, Key::ShiftTab, {}, B::Snooze5},
      {B::None, Key::Enter, {A::Dismiss}, B::None},  {B::None, Key::Space, {}, B::None},
      {B::None, Key::Escape, {A::Dismiss}, B::None}, {B::Snooze5, Key::Enter, {A::Snooze, B::Snooze5}, B::Snooze5},
      {B::Snooze15, Key::Space, {A::Snooze, B::Snooze15}, B::Snooze15},
      {B::Snooze15, Key::Escape, {A::Dismiss}, B::Snooze15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << int(c.at) << " key " << int(c.key));
    FinishState s;
    s.focused = c.at;
    EXPECT_EQ(finishKey(s, c.key), c.action);
    EXPECT_EQ(s.focused, c.focus);
    if (c.key == Key::Tab || c.key == Key::ShiftTab) {
      EXPECT_EQ(finishRing(s), c.focus) << "a key shows the ring";
    }
  }
}

// A press only records what is held and returns whether that is a button; the action comes from
// the release. Pressing one button and releasing over the other does nothing at all, it does not
// dismiss. Dismissal needs a press that began outside the buttons.
TEST(FinishCard, AClickOnAButtonSnoozesAndAnywhereElseDismisses) {
  const Rect card = at(0, 0, 420, 130);
  const Point five{150, 85}, fifteen{270, 85}, title{210, 20};
  FinishState s;
  // Gives the state a visible ring on the first button, so that the press on the second one has a
  // ring to hide and a focus to move.
  finishKey(s, FinishKey::Tab);
  EXPECT_TRUE(pressFinishCard(s, card, fifteen));
  EXPECT_EQ(finishRing(s), FinishButton::None) << "a click hides the ring";
  EXPECT_EQ(s.focused, FinishButton::Snooze15) << "the keyboard goes on from the pressed button";
  EXPECT_EQ(releaseFinishCard(s, card, fifteen), (FinishAction{FinishAct::Snooze, FinishButton::Snooze15}));
  EXPECT_TRUE(pressFinishCard(s, card, five));
  EXPECT_EQ(releaseFinishCard(s, card, fifteen), FinishAction{}) << "released over another button";
  EXPECT_FALSE(pressFinishCard(s, card, title));
  EXPECT_EQ(releaseFinishCard(s, card, title), FinishAction{FinishAct::Dismiss});
}

TEST(FinishCard, DrawsItsOwnColourItsTextsAndTwoButtons) {
  RecordingPainter p;
  paintFinishCard(p, at(0, 0, 420, 130), "目标 · 考试", FinishButton::Snooze15, FinishButton::Snooze5);
  const Color kCard = 0xE05B5E, kInk = 0xFFFFFF;
  // The order matters as later calls cover earlier ones: the ring is a filled shape 5 pixels
  // outside the button, a card-coloured one 3 pixels outside cuts it down to a 2 pixel line, then
  // the button goes on top. The radii grow with the distance, 10 + 5 and 10 + 3. The button fills
  // are the card colour darkened per channel: 0xE0 = 224 becomes 184 at 82 % and, while held, 148
  // at 66 %.
  const std::vector<DrawCall> want = {
      {.kind = K::Cell, .r = at(0, 0, 420, 130), .color = kCard},
      {.kind = K::Round, .r = {1, 1, 419, 129}, .color = kCard, .border = kCard, .size = 24},
      {.kind = K::Text, .r = at(16, 6, 388, 40), .color = kInk, .text = "倒计时结束",
       .font = FontIndex(FinishCardFont::Title), .flags = 0x25},
      {.kind = K::Text, .r = at(16, 44, 388, 22), .color = kInk, .text = "目标 · 考试",
       .font = FontIndex(FinishCardFont::Note), .flags = 0x8025},
      // The ring round the focused button: kFocusRingGap outside it, kFocusRingWidth wide.
      {.kind = K::Round, .r = {87, 65, 209, 105}, .color = kInk, .border = kInk, .size = 15},
      {.kind = K::Round, .r = {89, 67, 207, 103}, .color = kCard, .border = kCard, .size = 13},
      {.kind = K::Round, .r = at(92, 70, 112, 30), .color = 0xB84B4D, .border = kInk, .size = 10},
      {.kind = K::Text, .r = at(92, 70, 112, 30), .color = kInk, .text = "再延 5 分钟",
       .font = FontIndex(FinishCardFont::Button), .flags = 0x25},
      // Held down: darker.
      {.kind = K::Round, .r = at(216, 70, 112, 30), .color = 0x943C3E, .border = kInk, .size = 10},
      {.kind = K::Text, .r = at(216, 70, 112, 30), .color = kInk, .text = "再延 15 分钟",
       .font = FontIndex(FinishCardFont::Button), .flags = 0x25},
      {.kind = K::Text, .r = at(16, 103, 388, 22), .color = kInk, .text = "按 Esc 或点击其他位置关闭",
       .font = FontIndex(FinishCardFont::Note), .flags = 0x25},
  };
  // Stops the test here if the counts differ, since the loop below indexes both lists with the
  // same i.
  ASSERT_EQ(p.calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const DrawCall &got = p.calls[i], &w = want[i];
    EXPECT_EQ(got.kind, w.kind);
    EXPECT_EQ(got.r, w.r);
    EXPECT_EQ(got.color, w.color);
    // Border and size are compared for rounded shapes and text fields for text calls, because the
    // expected entries fill in only the fields their kind uses.
    if (w.kind == K::Round) {
      EXPECT_EQ(got.border, w.border);
      EXPECT_EQ(got.size, w.size);
    }
    if (w.kind == K::Text) {
      EXPECT_EQ(got.text, w.text);
      EXPECT_EQ(got.flags, w.flags);
      EXPECT_EQ(got.font, w.font);
    }
  }
  // The table is indexed by the FinishCardFont value, so its entries have to stay in the order of
  // that enum.
  EXPECT_EQ(kFinishCardFonts[size_t(FinishCardFont::Title)].height, -28);
  EXPECT_EQ(kFinishCardFonts[size_t(FinishCardFont::Note)].height, -13);
  EXPECT_EQ(kFinishCardFonts[size_t(FinishCardFont::Button)].height, -14);
  EXPECT_EQ(kFinishCardFonts[size_t(FinishCardFont::Button)].weight, 600);
}

// A screen reader hears what the card says and what it offers, on the rectangles clicks use.
TEST(FinishCard, ScreenReadersReadItsTextsAndButtonsAsDrawn) {
  FinishState s;
  s.focused = FinishButton::Snooze15;
  // The tree is built at 144 DPI from a card given in 96 DPI units. Each edge is scaled by 1.5 and
  // halves round up: the note's top 103 becomes 154.5 and then 155, its bottom 125 becomes 187.5
  // and then 188.
  const AccessTree t = finishAccessTree(s, at(0, 0, 420, 130), "目标 · 考试", 144, true);
  const struct {
    AccessRole role;
    const char* name;
    Rect r;
    const char* key;
  } want[] = {
      {AccessRole::StaticText, "倒计时结束", {24, 9, 606, 69}, ""},
      {AccessRole::StaticText, "目标 · 考试", {24, 66, 606, 99}, ""},
      {AccessRole::StaticText, "按 Esc 或点击其他位置关闭", {24, 155, 606, 188}, ""},
      {AccessRole::PushButton, "再延 5 分钟", {138, 105, 306, 150}, "snooze_5"},
      {AccessRole::PushButton, "再延 15 分钟", {324, 105, 492, 150}, "snooze_15"},
  };
  ASSERT_EQ(t.nodes.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(t.nodes[i].role, want[i].role);
    EXPECT_EQ(t.nodes[i].name, want[i].name);
    EXPECT_EQ(t.nodes[i].r, want[i].r);
    EXPECT_EQ(t.nodes[i].key, want[i].key);
    EXPECT_TRUE(t.nodes[i].enabled);
  }
  // Index 4 is the second snooze button. The same state without the keyboard reports -1, so having
  // a focused button alone is not enough.
  EXPECT_EQ(t.focused, 4);
  EXPECT_EQ(finishAccessTree(s, at(0, 0, 420, 130), "", 96, false).focused, -1) << "without the keyboard";
  // The keys in the nodes lead back to the buttons, so an action on a node can be matched without
  // its text. A key that belongs to neither button gives None.
  EXPECT_EQ(finishButtonOfKey("snooze_15"), FinishButton::Snooze15);
  EXPECT_EQ(finishButtonOfKey("close"), FinishButton::None);
}

// [SECTION] Reset hint

TEST(ResetHint, SitsAboveTheResetButtonOrTheWidget) {
  // The reset button's top edge at screen y 700, its centre at x 500: 6 pixels of gap.
  EXPECT_EQ(hintAboveReset({500, 700}, false, 96), (HintPlacement{at(357, 662, 286, 32), false, 96}));
  // The caller's top-most choice is passed through here, whereas the placement over the widget
  // sets it by itself.
  EXPECT_EQ(hintAboveReset({500, 700}, true, 96).topmost, true);
  // A 620 x 220 widget at (640, 300): centred, 40 above its top, always top-most.
  EXPECT_EQ(hintAboveWidget(at(640, 300, 620, 220), 96), (HintPlacement{at(807, 260, 286, 32), true, 96}));
  // The hint is centred even if that leaves the screen: 100 - 143 = -43 across and 30 - 40 = -10
  // down. Negative coordinates are kept, not clamped.
  EXPECT_EQ(hintAboveWidget(at(0, 30, 200, 80), 96), (HintPlacement{at(-43, -10, 286, 32), true, 96}));
  // At 150 % the hint is 429 x 48, 9 pixels above the button and 12 above the widget; at 200 %
  // 572 x 64 and 16 above the widget.
  EXPECT_EQ(hintAboveReset({500, 700}, false, 144), (HintPlacement{at(286, 643, 429, 48), false, 144}));
  // At 150 % the distance from the widget's top to the hint's top is 40 * 1.5 = 60, so 300 - 60 =
  // 240. Across, (930 - 429) / 2 = 250.5 is cut to 250, which gives 640 + 250 = 890.
  EXPECT_EQ(hintAboveWidget(at(640, 300, 930, 330), 144), (HintPlacement{at(890, 240, 429, 48), true, 144}));
  EXPECT_EQ(hintAboveWidget(at(640, 300, 1240, 440), 192), (HintPlacement{at(974, 220, 572, 64), true, 192}));
}

// The expected values fit a 1160 x 900 drawing scaled to the client area by the tighter side, and
// never above the window's own DPI. For 1894 x 1009 the height decides: 1009 / 900 * 96 = 107.6,
// rounded to 108. For 1276 x 990 both sides give 105.6, so 106. A 2320 x 1800 client holds the
// drawing at full size and keeps 192.
TEST(ResetHint, OverTheCoreItTakesTheDrawingsScaleWhenThatIsSmaller) {
  const struct {
    const char* name;
    int32_t windowDpi, clientW, clientH;
    bool fullscreen;
    int32_t want;
  } cases[] = {
      {"100 %, nearly the canvas", 96, 1164, 911, false, 96},
      {"150 %, cut to a 1920 x 1080 screen", 144, 1894, 1009, false, 108},
      {"200 %, cut to a 1920 x 1080 screen", 192, 1276, 990, false, 106},
      {"200 %, whole", 192, 2320, 1800, false, 192},
      {"150 %, fullscreen on 1920 x 1080", 144, 1920, 1080, true, 115},
  };
  for (const auto& c : cases) EXPECT_EQ(overDrawingDpi(c.windowDpi, c.clientW, c.clientH, c.fullscreen), c.want) << c.name;
  // At 150 % on a 1920 x 1080 screen: 322 x 36, 7 pixels above the button, as the drawing is.
  EXPECT_EQ(hintAboveReset({500, 700}, false, 108), (HintPlacement{at(339, 657, 322, 36), false, 108}));
}

// placeResetHint returns the placement only when something has to be done to the window, and
// stores what it returned. The second step changes nothing but the top-most flag, the third
// nothing but the rectangle, so each is shown to be enough on its own.
TEST(ResetHint, MovesOnlyWhenItsPlaceOrTopMostChoiceChanges) {
  ResetHintState s;
  s.active = true;
  const HintPlacement here{at(357, 662, 286, 32), false};
  EXPECT_EQ(placeResetHint(s, here), here);
  EXPECT_TRUE(s.shown);
  EXPECT_TRUE(s.placed);
  EXPECT_EQ(placeResetHint(s, here), std::nullopt);
  const HintPlacement onTop{here.rect, true};
  EXPECT_EQ(placeResetHint(s, onTop), onTop);
  EXPECT_TRUE(s.topmost);
  const HintPlacement moved{at(400, 662, 286, 32), true};
  EXPECT_EQ(placeResetHint(s, moved), moved);
  EXPECT_EQ(s.lastRect, moved.rect);
}

TEST(ResetHint, DrawsInTheCoresTheme) {
  // Covers the light theme, a dark one with its own colours, and one that takes the custom accent
  // set below. Expected colours are read from paletteFor, so this test checks which role goes
  // where and not the values.
  for (int64_t theme : {0, 2, 4}) {
    SCOPED_TRACE(theme);
    CoreState s;
    s.Theme = theme;
    s.CustomAccent = 0x3366CC;
    const Palette pal = paletteFor(s);
    RecordingPainter p;
    paintResetHint(p, at(0, 0, 286, 32), s);
    ASSERT_EQ(p.calls.size(), 3u);
    EXPECT_EQ(p.calls[0].kind, K::Cell);
    EXPECT_EQ(p.calls[0].color, pal.accentSoft);
    EXPECT_EQ(p.calls[1].kind, K::Round);
    EXPECT_EQ(p.calls[1].r, at(0, 0, 286, 32));
    EXPECT_EQ(p.calls[1].color, pal.accentSoft);
    EXPECT_EQ(p.calls[1].border, pal.accent);
    EXPECT_EQ(p.calls[1].size, 16);
    EXPECT_EQ(p.calls[2].text, "倒计时已结束 · 请先点击「重置」");
    EXPECT_EQ(p.calls[2].r, at(0, 0, 286, 32));
    EXPECT_EQ(p.calls[2].color, pal.text);
    EXPECT_EQ(p.calls[2].flags, 0x25u);
  }
}

// [SECTION] Date planner: layout, buttons, paint

const Rect kPlanner = at(0, 0, 640, 220);

// Positions are measured from the client's right and bottom edges: apply ends at 640 - 24 = 616
// and is 178 wide, a gap of 12 follows, and cancel is 106 wide. At 700 x 300 both apply edges
// shift by 60 across and 80 down. Each picker sits 4 pixels inside the box drawn round it.
TEST(DatePlanner, ButtonsHangFromTheBottomRightCorner) {
  EXPECT_EQ(datePlannerCancelRect(kPlanner), (Rect{320, 160, 426, 200}));
  EXPECT_EQ(datePlannerApplyRect(kPlanner), (Rect{438, 160, 616, 200}));
  EXPECT_EQ(datePlannerApplyRect(at(0, 0, 700, 300)), (Rect{498, 240, 676, 280}));
  const DatePlannerLayout l = datePlannerLayout(kPlanner);
  EXPECT_EQ(l.datePicker, at(28, 94, 278, 34));
  EXPECT_EQ(l.timePicker, at(334, 94, 278, 34));
  EXPECT_EQ(l.dateBox, (Rect{24, 90, 310, 132}));
  EXPECT_EQ(l.timeBox, (Rect{330, 90, 616, 132}));
}

TEST(DatePlanner, ButtonsAreHalfOpenAndApplyIsTestedFirst) {
  using B = PlannerButton;
  // Pairs of points on both sides of an edge: 425 is cancel's last column and 426 the first one
  // outside it, 615 and 616 do the same for apply. (430, 180) falls in the gap, (100, 110) on a
  // picker.
  const struct {
    Point p;
    B b;
  } cases[] = {
      {{320, 160}, B::Cancel}, {{425, 199}, B::Cancel}, {{426, 180}, B::None},  {{320, 200}, B::None},
      {{319, 180}, B::None},   {{438, 160}, B::Apply},  {{615, 199}, B::Apply}, {{616, 180}, B::None},
      {{430, 180}, B::None},   {{100, 110}, B::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
    EXPECT_EQ(datePlannerButtonAt(kPlanner, c.p), c.b);
  }
  // On a client so narrow that the two overlap, apply wins.
  const Rect narrow = at(0, 0, 330, 220);
  // At a width of 330 apply spans 330 - 24 - 178 = 128 to 306 and cancel ends 12 before it, at
  // 116. So x 130 belongs to apply and x 100 to cancel.
  ASSERT_EQ(datePlannerCancelRect(narrow).Right, 116);
  EXPECT_EQ(datePlannerButtonAt(narrow, {130, 180}), B::Apply);
  EXPECT_EQ(datePlannerButtonAt(narrow, {100, 180}), B::Cancel);
}

// The press stores the button and reports whether one is held, and the release compares it with
// the button under the pointer. The stored button is cleared in every case, otherwise a release
// that did not act would leave it drawn as held.
TEST(DatePlanner, AReleaseActsOnlyOverTheButtonThatWasPressed) {
  using B = PlannerButton;
  const Point apply{500, 180}, cancel{370, 180}, off{100, 20};
  const struct {
    const char* name;
    Point down, up;
    bool held;
    B acts;
  } cases[] = {
      {"apply", apply, apply, true, B::Apply},
      {"cancel", cancel, cancel, true, B::Cancel},
      {"cancel, released over apply", cancel, apply, true, B::None},
      {"apply, moved off", apply, off, true, B::None},
      {"pressed on nothing", off, apply, false, B::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DatePlannerState s;
    EXPECT_EQ(pressDatePlanner(s, kPlanner, c.down), c.held);
    EXPECT_EQ(releaseDatePlanner(s, kPlanner, c.up), c.acts);
    EXPECT_EQ(s.pressed, B::None);
  }
}

TEST(DatePlanner, PaintsThePanelAndThePressedButtonColours) {
  for (int64_t theme : {0, 1}) {
    CoreState st;
    st.Theme = theme;
    const Palette pal = paletteFor(st);
    // Every pressed state is painted for both themes, so a held button is also shown to leave the
    // colours of the other one alone.
    for (PlannerButton pressed : {PlannerButton::None, PlannerButton::Cancel, PlannerButton::Apply}) {
      SCOPED_TRACE(testing::Message() << "theme " << theme << " pressed " << int(pressed));
      RecordingPainter p;
      paintDatePlanner(p, kPlanner, pal, pressed);
      // Finds the first call with this kind and rectangle. The pointer goes into p.calls, so it
      // holds only as long as p lives and nothing more is painted with it; nullptr means no such
      // call, which the assertions below catch before it is used.
      const auto find = [&](K kind, Rect r) -> const DrawCall* {
        for (const DrawCall& c : p.calls)
          if (c.kind == kind && c.r == r) return &c;
        return nullptr;
      };
      ASSERT_FALSE(p.calls.empty());
      EXPECT_EQ(p.calls[0].kind, K::Cell);
      EXPECT_EQ(p.calls[0].r, kPlanner);
      EXPECT_EQ(p.calls[0].color, pal.panel);
      const DrawCall* frame = find(K::Round, {1, 1, 639, 219});
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->border, pal.line);
      EXPECT_EQ(frame->size, 22);
      const DrawCall* bar = find(K::Cell, {24, 24, 28, 58});
      ASSERT_TRUE(bar);
      EXPECT_EQ(bar->color, pal.accent);

      // A held button is a blend: cancel moves 12 % of the way from its fill to the accent, apply
      // 18 % from the accent to the background.
      const Color cancelFill = pressed == PlannerButton::Cancel ? mixColor(pal.card2, pal.accent, 0.12) : pal.card2;
      const Color applyFill = pressed == PlannerButton::Apply ? mixColor(pal.accent, pal.bg, 0.18) : pal.accent;
      const DrawCall* cancel = find(K::Round, {320, 160, 426, 200});
      const DrawCall* apply = find(K::Round, {438, 160, 616, 200});
      ASSERT_TRUE(cancel && apply);
      EXPECT_EQ(cancel->color, cancelFill);
      EXPECT_EQ(cancel->border, pal.line);
      EXPECT_EQ(apply->color, applyFill);
      // Apply's border has the same colour as its fill, so it has to change together with it when
      // the button is held; cancel keeps the line colour in both states.
      EXPECT_EQ(apply->border, applyFill);
      const DrawCall* cancelText = find(K::Text, {320, 160, 426, 200});
      const DrawCall* applyText = find(K::Text, {438, 160, 616, 200});
      ASSERT_TRUE(cancelText && applyText);
      EXPECT_EQ(cancelText->text, "取消");
      EXPECT_EQ(cancelText->color, pal.text);
      EXPECT_EQ(applyText->text, "应用并开始倒数");
      // The text colour is chosen from the fill actually drawn. A held apply button has another
      // luminance than the plain accent, which can move it across the threshold of contrastText.
      EXPECT_EQ(applyText->color, contrastText(applyFill));
      EXPECT_EQ(applyText->font, FontIndex(DatePlannerFont::Button));
    }
  }
}

TEST(DatePlannerKeyboard, TabGoesRoundPickersThenButtonsEnterAppliesEscapeCancels) {
  using S = PlannerStop;
  using A = PlannerAction;
  using Key = PlannerKey;
  // The stop where the keyboard is comes in as an argument, and s.focus is written only when the
  // action is Focus; that is why it stays None in the other rows. Tab wraps through date, time,
  // cancel and apply, and from None it enters at one end. Enter applies from the pickers too and
  // cancels on the cancel button, while Space acts on the buttons alone.
  const struct {
    S at;
    Key key;
    A action;
    S focus;  // s.focus afterwards; it starts at None
  } cases[] = {
      {S::Date, Key::Tab, A::Focus, S::Time},        {S::Time, Key::Tab, A::Focus, S::Cancel},
      {S::Cancel, Key::Tab, A::Focus, S::Apply},     {S::Apply, Key::Tab, A::Focus, S::Date},
      {S::Date, Key::ShiftTab, A::Focus, S::Apply},  {S::Cancel, Key::ShiftTab, A::Focus, S::Time},
      {S::None, Key::Tab, A::Focus, S::Date},        {S::None, Key::ShiftTab, A::Focus, S::Apply},
      {S::Date, Key::Enter, A::Apply, S::None},      {S::Time, Key::Enter, A::Apply, S::None},
      {S::Apply, Key::Enter, A::Apply, S::None},     {S::Cancel, Key::Enter, A::Cancel, S::None},
      {S::Apply, Key::Space, A::Apply, S::None},     {S::Cancel, Key::Space, A::Cancel, S::None},
      {S::Date, Key::Space, A::None, S::None},       {S::Time, Key::Escape, A::Cancel, S::None},
      {S::Apply, Key::Escape, A::Cancel, S::None},   {S::None, Key::Escape, A::Cancel, S::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << int(c.at) << " key " << int(c.key));
    DatePlannerState s;
    EXPECT_EQ(plannerKey(s, c.at, c.key), c.action);
    EXPECT_EQ(s.focus, c.focus);
    if (c.action == A::Focus) {
      EXPECT_EQ(plannerRing(s), c.focus) << "a key shows the ring";
    }
  }
  // A click hides the ring, and the keyboard goes on from the pressed button.
  DatePlannerState s;
  // Puts the ring on the time picker first. The press at (370, 180) then lands on cancel, which
  // takes over the focus but shows no ring.
  plannerKey(s, S::Date, Key::Tab);
  EXPECT_TRUE(pressDatePlanner(s, kPlanner, {370, 180}));
  EXPECT_EQ(s.focus, S::Cancel);
  EXPECT_EQ(plannerRing(s), S::None);
}

TEST(DatePlanner, TheFocusRingIsOutsideAButtonAndAPickersFrame) {
  for (int64_t theme : {0, 2}) {
    CoreState st;
    st.Theme = theme;
    const Palette pal = paletteFor(st);
    const Color ring = hostFocusRingColor(pal);
    const DatePlannerLayout l = datePlannerLayout(kPlanner);
    // Returns a copy of the calls, because the painter that recorded them ends with the lambda.
    const auto paintWith = [&](PlannerStop stop) {
      RecordingPainter p;
      paintDatePlanner(p, kPlanner, pal, PlannerButton::None, stop);
      return p.calls;
    };
    // Gives the position of the first match or -1, so that the checks can compare which of two
    // shapes was drawn earlier and look at the call right after one.
    const auto index = [](const std::vector<DrawCall>& calls, K kind, Rect r) {
      for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].kind == kind && calls[i].r == r) return std::ptrdiff_t(i);
      return std::ptrdiff_t(-1);
    };
    // Grows the rectangle by d on each side; a negative d shrinks it, as used for the inside of a
    // picker's frame.
    const auto outset = [](Rect r, int32_t d) { return Rect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; };
    SCOPED_TRACE(theme);
    for (const auto& [stop, r] : {std::pair{PlannerStop::Cancel, l.cancel}, std::pair{PlannerStop::Apply, l.apply}}) {
      const std::vector<DrawCall> calls = paintWith(stop);
      // The ring needs this order: the outer shape 5 pixels out in the ring colour, directly after
      // it the panel colour 3 pixels out, and the button last. Drawn after the button, the two
      // filled shapes would hide it. The radius 15 is the button's 10 plus the 5 pixels.
      const std::ptrdiff_t outer = index(calls, K::Round, outset(r, 5)), button = index(calls, K::Round, r);
      ASSERT_GE(outer, 0);
      ASSERT_GT(button, outer) << "the button covers the ring's inside";
      EXPECT_EQ(calls[size_t(outer)].color, ring);
      EXPECT_EQ(calls[size_t(outer)].size, 15);
      EXPECT_EQ(calls[size_t(outer) + 1].r, outset(r, 3));
      EXPECT_EQ(calls[size_t(outer) + 1].color, pal.panel);
    }
    // A focused picker's frame is the ring: the box's edge in the ring colour, its inside as before.
    const std::vector<DrawCall> calls = paintWith(PlannerStop::Date);
    // The picker's ring takes no extra room: the box itself is filled with the ring colour, and an
    // edit-coloured shape 2 pixels further in leaves only its edge visible.
    const std::ptrdiff_t box = index(calls, K::Round, l.dateBox);
    ASSERT_GE(box, 0);
    EXPECT_EQ(calls[size_t(box)].color, ring);
    EXPECT_EQ(calls[size_t(box)].size, 10);
    EXPECT_EQ(calls[size_t(box) + 1].r, outset(l.dateBox, -2));
    EXPECT_EQ(calls[size_t(box) + 1].color, pal.edit);
    EXPECT_EQ(calls[size_t(index(calls, K::Round, l.timeBox))].border, pal.line) << "the other frame as before";
    // No ring: the frames as ever and nothing outside the buttons.
    const std::vector<DrawCall> plain = paintWith(PlannerStop::None);
    EXPECT_EQ(plain[size_t(index(plain, K::Round, l.dateBox))].border, pal.line);
    EXPECT_LT(index(plain, K::Round, outset(l.cancel, 5)), 0);
    EXPECT_LT(index(plain, K::Round, outset(l.apply, 5)), 0);
  }
}

TEST(DatePlanner, ScreenReadersReadThePickersByTheirLabelsAndTheButtonsAsDrawn) {
  // Two different values, so that a node which got the other picker's window would be noticed.
  constexpr uintptr_t kDateWindow = 0x1234, kTimeWindow = 0x5678;
  constexpr int32_t kDpi = 120;
  const DatePlannerLayout l = datePlannerLayout(kPlanner);
  // Each picker shows its own part of an instant; the planner answers for both.
  const PlannerPickers pickers{.dateWindow = kDateWindow,
                               .timeWindow = kTimeWindow,
                               .date = {.year = 2026, .month = 12, .day = 31, .hour = 3, .minute = 4, .second = 5},
                               .time = {.year = 2026, .month = 1, .day = 2, .hour = 18, .minute = 5, .second = 9}};
  // The layout is in 96 DPI units while the nodes are in window pixels, so at 120 DPI each
  // rectangle is the layout's scaled by 1.25. The date value takes only the day from one record
  // and the time value only the clock from the other; their remaining fields differ on purpose to
  // reveal a mix-up.
  const AccessTree t = datePlannerAccessTree(kPlanner, PlannerStop::Cancel, pickers, kDpi);
  ASSERT_EQ(t.nodes.size(), 4u);
  const struct {
    const char* name;
    AccessRole role;
    const char* value;
    Rect r;
    uintptr_t window;
    PlannerButton pressed;  // by a reader's press on the node
  } want[] = {{"结束日期", AccessRole::DropList, "2026-12-31", l.datePicker, kDateWindow, PlannerButton::None},
              {"结束时间", AccessRole::SpinButton, "18:05:09", l.timePicker, kTimeWindow, PlannerButton::None},
              {"取消", AccessRole::PushButton, "", l.cancel, 0, PlannerButton::Cancel},
              {"应用并开始倒数", AccessRole::PushButton, "", l.apply, 0, PlannerButton::Apply}};
  RecordingPainter p;
  paintDatePlanner(p, kPlanner, paletteFor(CoreState{}), PlannerButton::None);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(t.nodes[i].name, want[i].name);
    EXPECT_EQ(t.nodes[i].role, want[i].role);
    EXPECT_EQ(t.nodes[i].value, want[i].value);
    EXPECT_EQ(t.nodes[i].r, scaleRect(want[i].r, kDpi));
    // Only the two picker nodes carry a window; the buttons are drawn by the planner and have 0.
    EXPECT_EQ(t.nodes[i].window, want[i].window);
    EXPECT_TRUE(t.nodes[i].enabled);
    // A node can be pressed exactly when its key leads to a button. The pickers' keys give None,
    // so pressing them through a reader cannot apply or cancel.
    EXPECT_EQ(plannerButtonOfKey(t.nodes[i].key), want[i].pressed);
    EXPECT_EQ(msaaPressable(t, i), want[i].pressed != PlannerButton::None);
    // Requires that each name read out is also a text painted on the panel, so the spoken and the
    // visible labels cannot drift apart.
    const auto drawn = [&](const DrawCall& c) { return c.kind == K::Text && c.text == want[i].name; };
    EXPECT_TRUE(std::ranges::any_of(p.calls, drawn)) << "the name is drawn";
  }
  // The buttons' nodes are where their clicks are tested.
  EXPECT_EQ(datePlannerButtonAt(kPlanner, unscalePoint({t.nodes[2].r.Left + 1, t.nodes[2].r.Top + 1}, kDpi)),
            PlannerButton::Cancel);
  // One pixel inside the node's far corner, scaled back, must still hit the button: the right edge
  // is 616 * 1.25 = 770, and 769 / 1.25 = 615.2 lies below 616.
  EXPECT_EQ(datePlannerButtonAt(kPlanner, unscalePoint({t.nodes[3].r.Right - 1, t.nodes[3].r.Bottom - 1}, kDpi)),
            PlannerButton::Apply);
  EXPECT_EQ(t.focused, 2);
  // The focused index follows the stop even when no picker could be read: the time picker is node
  // 1, and None gives -1. An empty record gives an empty value and not a date made of zeros.
  EXPECT_EQ(datePlannerAccessTree(kPlanner, PlannerStop::Time, {}, kDpi).focused, 1);
  EXPECT_EQ(datePlannerAccessTree(kPlanner, PlannerStop::None, {}, kDpi).focused, -1);
  EXPECT_EQ(datePlannerAccessTree(kPlanner, PlannerStop::None, {}, kDpi).nodes[0].value, "") << "nothing read";
}

TEST(DatePlanner, TextsAndLabelsAreLeftAlignedInTheirPlaces) {
  RecordingPainter p;
  const Palette pal = paletteFor(CoreState{});
  paintDatePlanner(p, kPlanner, pal, PlannerButton::None);
  const struct {
    const char* text;
    Rect r;
    Color color;
    DatePlannerFont font;
  } texts[] = {
      {"选择日期与结束时间", {40, 15, 610, 48}, pal.text, DatePlannerFont::Title},
      {"倒计时会精确显示剩余的天、小时、分钟和秒", {40, 45, 610, 69}, pal.muted, DatePlannerFont::Subtitle},
      {"结束日期", {28, 70, 306, 92}, pal.muted2, DatePlannerFont::Label},
      {"结束时间", {334, 70, 612, 92}, pal.muted2, DatePlannerFont::Label},
  };
  // Pointers into p.calls, which stay valid because nothing is painted after this point.
  std::vector<const DrawCall*> drawn;
  for (const DrawCall& c : p.calls)
    if (c.kind == K::Text) drawn.push_back(&c);
  // Four labels and the two button texts. The labels are painted first, so the loop compares the
  // leading four; painting them in another order would fail here.
  ASSERT_EQ(drawn.size(), 6u);
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i].text);
    EXPECT_EQ(drawn[i]->text, texts[i].text);
    EXPECT_EQ(drawn[i]->r, texts[i].r);
    EXPECT_EQ(drawn[i]->color, texts[i].color);
    EXPECT_EQ(drawn[i]->font, FontIndex(texts[i].font));
    EXPECT_EQ(drawn[i]->flags, 0x24u);
  }
}

// [SECTION] Date planner: values

// Berlin instants.
constexpr int64_t k20260310_175959 = 1'773'161'999'000;
constexpr int64_t k20260310_1800 = 1'773'162'000'000;
// Exactly 86'400'000 ms after the constant above, as no clock change lies between the two
// evenings.
constexpr int64_t k20260311_1800 = 1'773'248'400'000;
constexpr int64_t k20261231_1830 = 1'798'738'200'000;
constexpr int64_t k20270101_1800 = 1'798'822'800'000;
constexpr int64_t k20260328_1900 = 1'774'720'800'000;  // the evening before summer time begins
// Only 22 hours after the constant above, 79'200'000 ms, although the wall clock moves on by 23.
constexpr int64_t k20260329_1800 = 1'774'800'000'000;
// Summer time applies by then, so this instant is two hours ahead of UTC while the March evenings
// before the change are one hour ahead.
constexpr int64_t k20260501_093015 = 1'777'620'615'000;

// Six o'clock itself counts as past, so at exactly 18:00 the answer is the next day. The last row
// shows why the day must be advanced on the calendar: 24 hours after 18:00 on 28 March would be
// 19:00 on the 29th.
TEST(DatePlanner, DefaultDeadlineIsTheNextSixOClockInTheEvening) {
  EXPECT_EQ(defaultDeadline(k20260310_175959), k20260310_1800);
  EXPECT_EQ(defaultDeadline(k20260310_1800), k20260311_1800);
  EXPECT_EQ(defaultDeadline(k20260310_1800 - 17 * 3'600'000), k20260310_1800) << "one in the morning";
  EXPECT_EQ(defaultDeadline(k20261231_1830), k20270101_1800) << "into the next year";
  EXPECT_EQ(defaultDeadline(k20260328_1900), k20260329_1800) << "a day of 23 hours";
}

// The saved deadline is offered only if it is strictly later than now. One that is equal, older or
// 0 gives way to the default, which can itself fall on the next day, as in the last row.
TEST(DatePlanner, PickersOfferTheLastDeadlineOnlyWhileItIsAhead) {
  EXPECT_EQ(initialPlannerTarget(k20260501_093015, k20260310_175959), k20260501_093015);
  EXPECT_EQ(initialPlannerTarget(k20260310_175959 - 1000, k20260310_175959), k20260310_1800);
  EXPECT_EQ(initialPlannerTarget(k20260310_175959, k20260310_175959), k20260310_1800);
  EXPECT_EQ(initialPlannerTarget(0, k20260310_1800), k20260311_1800);
}

// Milliseconds are dropped: 999 of them still leave second 15. A whole-second instant survives the
// way there and back when the same record stands in for both pickers.
TEST(DatePlanner, PickerRecordHoldsTheLocalTime) {
  EXPECT_EQ(timeToSystemTime(k20260501_093015 + 999),
            (PickerTime{.year = 2026, .month = 5, .day = 1, .hour = 9, .minute = 30, .second = 15}));
  const PickerTime t = timeToSystemTime(k20260310_1800);
  EXPECT_EQ(systemTimeToTarget(t, t).value_or(-1), k20260310_1800);
}

TEST(DatePlanner, DateAndTimeOfTwoPickersMakeOneInstant) {
  // The year 1999 is too early for a date picker, as the list below shows, yet it does no harm
  // here because only this record's time of day is used.
  const PickerTime evening{.year = 1999, .month = 1, .day = 1, .hour = 9, .minute = 30, .second = 15};
  // The date picker's time of day and the time picker's date do not count.
  EXPECT_EQ(systemTimeToTarget({.year = 2026, .month = 5, .day = 1, .hour = 23}, evening).value_or(-1),
            k20260501_093015);
  // 31 April is 1 May.
  EXPECT_EQ(systemTimeToTarget({.year = 2026, .month = 4, .day = 31}, evening).value_or(-1), k20260501_093015);
  EXPECT_EQ(systemTimeToTarget({.year = 2026, .month = 3, .day = 11}, {.hour = 18}).value_or(-1), k20260311_1800);

  // Years before 2000, months outside 1 to 12 and days outside 1 to 31 are refused. Days are not
  // checked against the month's length, which is why 31 April above is accepted and rolls over.
  const PickerTime invalid[] = {
      {.year = 1999, .month = 12, .day = 31}, {.year = 2026, .month = 0, .day = 1},
      {.year = 2026, .month = 13, .day = 1},  {.year = 2026, .month = 5, .day = 0},
      {.year = 2026, .month = 5, .day = 32},
  };
  for (const PickerTime& d : invalid) {
    SCOPED_TRACE(testing::Message() << d.year << "-" << d.month << "-" << d.day);
    const Result<int64_t> r = systemTimeToTarget(d, evening);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "请选择有效日期");
  }
  // The first accepted day, the one right after the first invalid entry.
  EXPECT_TRUE(systemTimeToTarget({.year = 2000, .month = 1, .day = 1}, evening));
  // The clocks skip from 02:00 to 03:00 that night: refused with the command line's reason.
  const Result<int64_t> skipped = systemTimeToTarget({.year = 2027, .month = 3, .day = 28}, {.hour = 2, .minute = 30});
  ASSERT_FALSE(skipped);
  EXPECT_EQ(skipped.error().message(), "本地时间 2027-03-28 02:30:00 不存在（夏令时开始时时钟向前拨，跳过了这段时间）");
}

// [SECTION] Date planner: applying and starting

// A core that logs every command it is given and answers as told.
class LoggingCore final : public CoreControl {
 public:
  // Mutable because the interface's methods are const while this fake has to record commands and
  // change its countdown.
  mutable std::vector<std::string> log;
  mutable CoreState state;
  bool mainPage = true;  // the page with the mode tabs and the footer's buttons
  bool hasApply = true, hasReset = true, hasStart = true;
  bool resetTakes = true;  // the core resets when its reset button is clicked
  bool fileHeld = false;     // another program holds countdown.json and the core has not read it
  bool restoreTakes = true;  // a countdown put back is written
  Status clearResult{}, draftResult{};
  // How the core's apply reads the drafted instant: as it is, or as the other instant of a local
  // time the clocks pass twice; and whether a deadline set directly takes.
  int64_t draftReadsOffBy = 0;
  bool targetTakes = true;
  // The instant of the last draft. It reaches PreciseTarget only through a press of precise_apply,
  // so a caller that skips that press starts the wrong deadline.
  mutable int64_t drafted = 0;
  // When set, both State and CopyCountdown return this error, as if the core could not be read.
  std::optional<Error> stateError;
  // The core stops answering at the press of this region, and stays so.
  std::string hangsAt;
  mutable bool hung = false;

  Result<CoreState> State() const override {
    if (stateError) return std::unexpected(*stateError);
    return state;
  }
  Result<std::string> UITab() const override { return std::string(kModeDay); }
  bool Fullscreen() const override { return false; }
  Result<CoreFile> File() const override { return CoreFile{.held = fileHeld}; }
  Result<CountdownCopy> CopyCountdown() const override {
    if (stateError) return std::unexpected(*stateError);
    return CountdownCopy{state, {}};
  }
  // The attempt is logged before it can fail, so a refused restore is still seen in the log while
  // the state stays as the failed command left it.
  Status RestoreCountdown(const CountdownCopy& copy) const override {
    log.push_back("restore");
    if (!restoreTakes) return fail("WriteProcessMemory(1,8): denied");
    state = copy.state;
    return {};
  }
  std::optional<Rect> HitClientRect(std::string_view) const override { return std::nullopt; }
  // Asking whether a button is shown leaves no trace in the log; the tests for early refusals
  // depend on that, since they expect the log to be empty.
  bool Shows(std::string_view id) const override { return mainPage && (id != "reset" || hasReset); }
  // Logs the press first and only then decides whether it works, so the log counts attempts. A
  // start takes EndAt from PreciseTarget and is refused while a countdown is started.
  bool ClickHit(std::string_view id) const override {
    log.push_back("click " + std::string(id));
    if (hangs(id)) return false;
    if (id == "start" && hasStart && !state.Started) {
      state.Started = state.Running = true;
      state.EndAt = state.PreciseTarget;
      return true;
    }
    // As the core's own tabs: shut while a countdown is started.
    return id == "tab_precise" && mainPage && !state.Started;
  }
  bool ClickHitForced(std::string_view id) const override {
    log.push_back("force " + std::string(id));
    if (hangs(id)) return false;
    if (id == "reset" && hasReset) {
      // With resetTakes off the press still returns true but the state does not change. A caller
      // therefore has to read the state again and cannot rely on the return value.
      if (resetTakes) {
        state.Started = state.Running = false;
        state.PausedRemaining = 0;
      }
      return true;
    }
    if (id == "pause" && state.Running) {
      // The remainder is a fixed hour and not worked out from EndAt; the tests look at the flags
      // only.
      state.Running = false;
      state.PausedRemaining = kHourMs;
      return true;
    }
    if (id == "resume" && state.Started && !state.Running) {
      state.Running = true;
      return true;
    }
    if (id != "precise_apply" || !hasApply) return false;
    // With an offset the core ends up with another instant than the drafted one, yet reports
    // success, so the caller can notice it only by reading the target back.
    state.PreciseTarget = drafted + draftReadsOffBy;
    return true;
  }
  Status ClearTimingSelections(std::string_view tab) const override {
    log.push_back("clear " + std::string(tab));
    return clearResult;
  }
  Status SetPreciseDraftAt(int64_t instantMs) const override {
    log.push_back("draft " + std::to_string(instantMs));
    drafted = instantMs;
    return draftResult;
  }
  // Reports success even if targetTakes is off and nothing was stored, which makes the caller's
  // check of the stored target the only way to find out.
  Status SetPreciseTarget(int64_t instantMs, int64_t remainingMs) const override {
    log.push_back("target " + std::to_string(instantMs) + " " + std::to_string(remainingMs));
    if (targetTakes) state.PreciseTarget = instantMs;
    return {};
  }
  bool ConsumeCompactRequest() const override { return false; }
  bool ConsumeDatePlannerRequest() const override { return false; }
  int64_t ConsumeSnoozeRequest() const override { return 0; }
  void Repaint() const override { log.push_back("repaint"); }
  bool Answers() const override { return !hung; }

 private:
  // Latches: from the press of the region named in hangsAt on, every later press fails too and
  // Answers returns false. Reading the state and restoring still work in this fake, so the tests
  // can see what was left behind.
  bool hangs(std::string_view id) const {
    hung = hung || id == hangsAt;
    return hung;
  }
};

// What the planner's apply and a deadline command send the core, from a countdown under way or not.
std::vector<std::string> applyAndStart(int64_t target, bool underWay) {
  // The order is part of the contract: the tab has to be open and old selections cleared before
  // the draft is written, the apply turns the draft into the target, and the start counts to that
  // target. A countdown under way adds one reset in front, because the tab does not take while one
  // is started.
  std::vector<std::string> log{"click tab_precise", "clear precise", "draft " + std::to_string(target), "repaint",
                               "force precise_apply", "click start"};
  if (underWay) log.insert(log.begin(), "force reset");
  return log;
}

class Apply : public testing::Test {
 public:
  void SetUp() override {
    // The app keeps a pointer to the fixture's core. Tests renew it by assigning a fresh
    // LoggingCore to the same object, so the pointer stays valid.
    app.core = &core;
    app.cfg = {.CompactX = -40, .CompactY = 120, .HasPos = true, .LastDeadline = 5};
    app.planner.visible = true;
    // Reads the member at the time of the call, so a test may change chosen after SetUp and before
    // it applies.
    io.chosen = [this]() -> Result<int64_t> { return chosen; };
    io.saveConfig = [this](const AddonConfig& c) { saved.push_back(c); };
    io.hide = [this] { ++hidden; };
  }
  // Applies once and reduces the result to its message; an empty string means success.
  std::string error() {
    const Status s = applyDatePlanner(app, io);
    return s ? "" : s.error().message();
  }

  // One minute before the default choice. The clock override lives as long as the fixture, so the
  // planner sees this same instant in every test.
  static constexpr int64_t kNow = k20260310_1800 - 60'000;
  ClockOverride clock{[] { return kNow; }};
  LoggingCore core;
  App app;
  DatePlannerIo io;
  Result<int64_t> chosen = k20260310_1800;
  std::vector<AddonConfig> saved;
  int hidden = 0;
};

TEST_F(Apply, StartsTheDeadlineThenRemembersItAndHides) {
  EXPECT_EQ(error(), "");
  EXPECT_EQ(core.log, applyAndStart(k20260310_1800, false));
  EXPECT_TRUE(core.state.Started && core.state.Running);
  EXPECT_TRUE(app.uiTabInitialized);
  EXPECT_EQ(app.lastUITab, "precise");
  ASSERT_EQ(saved.size(), 1u);
  // The whole record is compared: the saved position must survive, and only the deadline changes
  // from 5 to the new instant.
  EXPECT_EQ(saved[0], (AddonConfig{.CompactX = -40, .CompactY = 120, .HasPos = true, .LastDeadline = k20260310_1800}));
  EXPECT_EQ(app.cfg.LastDeadline, k20260310_1800);
  EXPECT_EQ(hidden, 1);
}

TEST_F(Apply, ACountdownUnderWayIsResetFirstSoThePreciseTabTakes) {
  // "Under way" means started, not running: a paused countdown and one that has ended but was not
  // reset need the reset just as well.
  const struct {
    const char* name;
    bool running;
    int64_t pausedRemaining;
  } cases[] = {{"running", true, kHourMs}, {"paused", false, kHourMs}, {"ended", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core = LoggingCore{};
    core.state.Mode = kModeDay;
    core.state.Started = true;
    core.state.Running = c.running;
    core.state.PausedRemaining = c.pausedRemaining;
    EXPECT_EQ(error(), "");
    EXPECT_EQ(core.log, applyAndStart(k20260310_1800, true));
    EXPECT_TRUE(core.state.Started && core.state.Running);
  }
  // The counter is not cleared between the rows, so three successes add up to three.
  EXPECT_EQ(hidden, 3);
}

// What can be known before the first press is checked first: a refusal then leaves the countdown
// under way as it was, and nothing is remembered.
TEST_F(Apply, WhatCanBeCheckedFirstIsRefusedBeforeTheCoreIsTouched) {
  struct Case {
    const char* name;
    std::function<void(Apply&)> arrange;
    std::string error;
  };
  const Case cases[] = {
      {"now", [](Apply& t) { t.chosen = kNow; }, "结束时间必须晚于当前时间"},
      {"a minute ago", [](Apply& t) { t.chosen = kNow - 60'000; }, "结束时间必须晚于当前时间"},
      {"too close to start", [](Apply& t) { t.chosen = kNow + kStartLeadMs - 1; }, "结束时间离现在太近，来不及开始倒计时"},
      {"unreadable picker", [](Apply& t) { t.chosen = std::unexpected(Error("无法读取选择的日期")); },
       "无法读取选择的日期"},
      {"unreadable core", [](Apply& t) { t.core.stateError = Error("ReadProcessMemory(1,168): gone"); },
       "ReadProcessMemory(1,168): gone"},
      {"another page open", [](Apply& t) { t.core.mainPage = false; }, "无法切换到精确时间模块"},
      {"no reset button", [](Apply& t) { t.core.hasReset = false; }, "无法切换到精确时间模块"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows change the core or the chosen instant, so both are put back before the next row is
    // arranged.
    core = LoggingCore{};
    core.state.Started = core.state.Running = true;
    chosen = k20260310_1800;
    c.arrange(*this);
    EXPECT_EQ(error(), c.error);
    EXPECT_TRUE(core.log.empty()) << core.log.front();
    EXPECT_TRUE(core.state.Started && core.state.Running);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(app.cfg.LastDeadline, 5);
  }
  // The boundary from the other side: kStartLeadMs - 1 ahead was refused above, exactly
  // kStartLeadMs is accepted.
  chosen = kNow + kStartLeadMs;
  core = LoggingCore{};
  EXPECT_EQ(error(), "") << "a deadline just far enough ahead";
}

TEST_F(Apply, ALaterFailureStopsThereWithItsOwnText) {
  struct Case {
    const char* name;
    std::function<void(Apply&)> arrange;
    std::string error;
    size_t commands;  // how many reached the core
  };
  // The number says how far the sequence got. Without a countdown under way the commands are tab,
  // clear, draft, repaint, apply and start, so a failing draft stops after 3 and a refused start
  // after 6. In the first row the reset is the only command.
  const Case cases[] = {
      {"the reset does not take",
       [](Apply& t) {
         t.core.state.Started = true;
         t.core.resetTakes = false;
       },
       "无法重置倒计时", 1},
      {"clearing fails", [](Apply& t) { t.core.clearResult = fail("WriteProcessMemory(1,8): denied"); },
       "WriteProcessMemory(1,8): denied", 2},
      {"draft fails", [](Apply& t) { t.core.draftResult = fail("dateDraft storage unavailable: ptr=0 len=0"); },
       "dateDraft storage unavailable: ptr=0 len=0", 3},
      {"no apply button", [](Apply& t) { t.core.hasApply = false; }, "无法应用精确截止时间", 5},
      {"start refused", [](Apply& t) { t.core.hasStart = false; }, "无法开始倒计时", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core = LoggingCore{};
    c.arrange(*this);
    // Taken after arrange, which may itself start a countdown, so it is the state that the restore
    // has to bring back.
    const CoreState before = core.state;
    EXPECT_EQ(error(), c.error);
    // Whatever the steps changed is put back.
    ASSERT_EQ(core.log.size(), c.commands + 1);
    EXPECT_EQ(core.log.back(), "restore");
    EXPECT_EQ(core.state, before);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(app.cfg.LastDeadline, 5);
  }
}

// [SECTION] Countdown commands

class Command : public Apply {
 public:
  // Runs one command at the fixed time kNow and returns its message, empty on success. It shares
  // the planner's saveConfig so that both ways of starting record into the same list.
  std::string run(CountdownCommand c) {
    CommandIo commandIo;
    commandIo.saveConfig = io.saveConfig;
    commandIo.enterCompact = [this] { ++compacts; };
    const Status s = runCountdownCommand(app, c, commandIo, kNow);
    return s ? "" : s.error().message();
  }
  int compacts = 0;
};

TEST_F(Command, ADeadlineIsStartedAsThePlannerStartsIt) {
  const int64_t target = kNow + 25 * 60'000;
  // A length and a deadline that mean the same instant, 25 minutes after kNow, must lead to
  // identical commands and the same remembered deadline.
  for (const CountdownCommand c : {CountdownCommand{CommandKind::For, 25 * 60'000},
                                   CountdownCommand{.kind = CommandKind::Until, .deadline = target}}) {
    core = LoggingCore{};
    core.state.Started = core.state.Running = true;  // a countdown under way is replaced
    EXPECT_EQ(run(c), "");
    EXPECT_EQ(core.log, applyAndStart(target, true));
    EXPECT_TRUE(core.state.Started && core.state.Running);
    EXPECT_EQ(app.cfg.LastDeadline, target);
  }
  EXPECT_EQ(hidden, 0) << "a command has no planner to hide";
  core = LoggingCore{};
  core.hasStart = false;
  EXPECT_EQ(run({CommandKind::For, 60'000}), "无法开始倒计时");
  EXPECT_EQ(run({.kind = CommandKind::Until, .deadline = kNow}), "结束时间必须晚于当前时间");
  EXPECT_EQ(run({CommandKind::For, 1000}), "结束时间离现在太近，来不及开始倒计时");
}

// The drafts hold a local time, which in the hour the clocks pass twice the core reads as the
// earlier instant: the command's own instant is then set directly, and the deadline remembered is
// the one the core counts to.
TEST_F(Command, ADeadlineTheDraftsReadAsAnotherInstantIsSetAsComputed) {
  // With the core reading the draft an hour early, the 75 minutes shrink to 15. That instant is
  // still ahead, so a mere check against the past would not notice it; the target has to be
  // compared with the one computed.
  constexpr int64_t kLength = 75 * 60'000;
  const int64_t target = kNow + kLength;
  const std::string set = "target " + std::to_string(target) + " " + std::to_string(kLength);
  struct Case {
    const char* name;
    bool takes;
    std::string error;
    std::vector<std::string> last;  // the log's end
    int64_t remembered;
  };
  // The direct setting comes after the apply, which would overwrite it, and before the start,
  // which copies the target into the end. If the target still differs after that, the countdown is
  // put back and not started.
  const Case cases[] = {
      {"set directly", true, "", {"force precise_apply", set, "click start"}, target},
      {"the core keeps the other instant", false, "无法应用精确截止时间", {"force precise_apply", set, "restore"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core = LoggingCore{};
    app.cfg.LastDeadline = 5;
    core.draftReadsOffBy = -kHourMs;
    core.targetTakes = c.takes;
    EXPECT_EQ(run({CommandKind::For, kLength}), c.error);
    ASSERT_GE(core.log.size(), c.last.size());
    EXPECT_EQ(std::vector<std::string>(core.log.end() - std::ptrdiff_t(c.last.size()), core.log.end()), c.last);
    EXPECT_EQ(app.cfg.LastDeadline, c.remembered);
    EXPECT_EQ(core.state.Started, c.takes);
    if (c.takes) EXPECT_EQ(core.state.EndAt, target);
  }
}

TEST_F(Command, PauseResumeAndResetHoldWhereTheCoreAlreadyIs) {
  struct Case {
    const char* name;
    bool started, running;
    CommandKind kind;
    std::string error;
    std::vector<std::string> log;
    bool startedAfter, runningAfter;
  };
  // Pause on a paused countdown and resume on a running one succeed without a press, and so does a
  // reset when idle. Pause and resume are refused when nothing is started, while reset has then
  // nothing left to do.
  const Case cases[] = {
      {"pause running", true, true, CommandKind::Pause, "", {"force pause"}, true, false},
      {"pause paused", true, false, CommandKind::Pause, "", {}, true, false},
      {"pause idle", false, false, CommandKind::Pause, "没有正在运行的倒计时", {}, false, false},
      {"resume paused", true, false, CommandKind::Resume, "", {"force resume"}, true, true},
      {"resume running", true, true, CommandKind::Resume, "", {}, true, true},
      {"resume idle", false, false, CommandKind::Resume, "没有已暂停的倒计时", {}, false, false},
      {"reset running", true, true, CommandKind::Reset, "", {"force reset"}, false, false},
      {"reset idle", false, false, CommandKind::Reset, "", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core = LoggingCore{};
    core.state.Started = c.started;
    core.state.Running = c.running;
    core.state.PausedRemaining = c.started ? kHourMs : 0;
    EXPECT_EQ(run({c.kind, 0}), c.error);
    EXPECT_EQ(core.log, c.log);
    EXPECT_EQ(core.state.Started, c.startedAfter);
    EXPECT_EQ(core.state.Running, c.runningAfter);
  }
  core = LoggingCore{};
  core.state.Started = core.state.Running = true;
  core.hasReset = false;
  // A missing reset button is an error here because a countdown is under way; in the idle row
  // above no button was needed.
  EXPECT_EQ(run({CommandKind::Reset, 0}), "无法重置倒计时");
  EXPECT_EQ(run({CommandKind::Compact, 0}), "");
  EXPECT_EQ(compacts, 1);
}

// While the core shows defaults in place of a countdown.json another program holds, a command
// would act on them and vanish once the file is read: it is refused before any press.
TEST_F(Command, ACommandWhileTheCoresFileIsHeldIsRefusedBeforeAnyPress) {
  // All the kinds that act on the countdown. Compact is not among them.
  for (const CountdownCommand c : {CountdownCommand{CommandKind::For, 3'600'000},
                                   CountdownCommand{.kind = CommandKind::Until, .deadline = kNow + 3'600'000},
                                   CountdownCommand{CommandKind::Pause, 0}, CountdownCommand{CommandKind::Resume, 0},
                                   CountdownCommand{CommandKind::Reset, 0}}) {
    SCOPED_TRACE(int(c.kind));
    core = LoggingCore{};
    core.fileHeld = true;
    core.state.Started = core.state.Running = true;
    EXPECT_EQ(run(c), kCountdownFileHeldText);
    EXPECT_TRUE(core.log.empty()) << core.log.front();
    EXPECT_TRUE(core.state.Started && core.state.Running);
    EXPECT_EQ(app.cfg.LastDeadline, 5);
    EXPECT_TRUE(saved.empty());
  }
}

// A deadline command that fails after its first press puts the countdown it replaced back; when
// that cannot be confirmed, the reason says the countdown was left reset, and the user is told
// even when a sender is waiting.
TEST_F(Command, ACommandThatFailsHalfWayPutsTheCountdownBackOrSaysItWasReset) {
  const struct {
    const char* name;
    std::function<void(LoggingCore&)> arrange;
    CommandOutcome outcome;
    std::string why;
    bool changed, putBack;
  } cases[] = {
      {"start refused", [](LoggingCore& c) { c.hasStart = false; }, CommandOutcome::Refused, "无法开始倒计时", false, true},
      {"silent at the start", [](LoggingCore& c) { c.hangsAt = "start"; }, CommandOutcome::CoreSilent,
       "无法开始倒计时；原来的倒计时已被重置，核心恢复回应后才会放回", true, true},
      {"not put back",
       [](LoggingCore& c) {
         c.hasStart = false;
         c.restoreTakes = false;
       },
       CommandOutcome::Refused, "无法开始倒计时；原来的倒计时已被重置，未能放回", true, false},
      {"silent at the reset, nothing changed", [](LoggingCore& c) { c.hangsAt = "reset"; }, CommandOutcome::CoreSilent,
       "Quorvell 核心没有回应", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core = LoggingCore{};
    core.state.Mode = kModeHour;
    core.state.Hours = 3;
    core.state.Started = core.state.Running = true;
    core.state.EndAt = kNow + 2 * kHourMs;
    // Taken before arrange, which only sets switches of the fake and leaves its countdown alone.
    const CoreState before = core.state;
    c.arrange(core);
    CommandIo commandIo;
    commandIo.saveConfig = io.saveConfig;
    const CommandEnd end = carryOutCommand(app, {CommandKind::For, 2 * kHourMs}, commandIo, kNow);
    EXPECT_EQ(end.outcome, c.outcome);
    EXPECT_EQ(end.why, c.why);
    EXPECT_EQ(end.countdownChanged, c.changed);
    // Even the row where the reset itself met silence ends with a restore, since whether that
    // press took effect is not known at that point.
    EXPECT_EQ(core.log.back(), "restore");
    EXPECT_EQ(core.state == before, c.putBack);
    EXPECT_EQ(app.cfg.LastDeadline, 5);
    EXPECT_TRUE(saved.empty());
  }
}

// A handed command ends as its sender is told: carried out, refused with the reason, or not
// carried out because the core does not answer, and then no press reaches the core after it.
TEST_F(Command, AHandedCommandEndsAsDoneRefusedOrCoreSilentAndAHungCoreIsNotPressed) {
  const int64_t target = kNow + 25 * 60'000;
  const CountdownCommand quarter{CommandKind::For, 25 * 60'000};
  // The commands of a hang at the apply: the same first five, then a restore where the start would
  // have been. No press follows the one that went unanswered.
  std::vector<std::string> untilApply = applyAndStart(target, false);
  untilApply.back() = "restore";
  const struct {
    const char* name;
    CountdownCommand command;
    // A core that is already silent gets no command at all, so these rows expect an empty log, and
    // compact mode is not entered either although it needs no press.
    bool hung;            // before the command
    std::string hangsAt;  // the press the core stops answering at
    CommandOutcome outcome;
    std::string why;
    std::vector<std::string> log;
    int compacts;
  } cases[] = {
      {"carried out", quarter, false, "", CommandOutcome::Done, "", applyAndStart(target, false), 0},
      {"refused", {CommandKind::Resume, 0}, false, "", CommandOutcome::Refused, "没有已暂停的倒计时", {}, 0},
      {"a hung core", quarter, true, "", CommandOutcome::CoreSilent, "Quorvell 核心没有回应", {}, 0},
      {"compact on a hung core", {CommandKind::Compact, 0}, true, "", CommandOutcome::CoreSilent,
       "Quorvell 核心没有回应", {}, 0},
      {"hangs at the apply", quarter, false, "precise_apply", CommandOutcome::CoreSilent, "Quorvell 核心没有回应",
       untilApply, 0},
      {"compact", {CommandKind::Compact, 0}, false, "", CommandOutcome::Done, "", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core = LoggingCore{};
    core.hung = c.hung;
    core.hangsAt = c.hangsAt;
    compacts = 0;
    CommandIo commandIo;
    commandIo.saveConfig = io.saveConfig;
    commandIo.enterCompact = [this] { ++compacts; };
    const CommandEnd end = carryOutCommand(app, c.command, commandIo, kNow);
    EXPECT_EQ(end.outcome, c.outcome);
    EXPECT_EQ(end.why, c.why);
    EXPECT_EQ(core.log, c.log);
    EXPECT_EQ(compacts, c.compacts);
  }
}

// [SECTION] High contrast

TEST(HighContrast, EveryHostWindowDrawsOnlyInTheSystemColours) {
  // Seven distinct values, so a colour that comes from a theme, or from blending two system
  // colours, is unlikely to pass for one of them.
  const std::vector<Color> allowed{0x000000, 0xFFFFFF, 0xFFEB1A, 0x030201, 0x141414, 0x3FF23F, 0x00FFFF};
  ASSERT_TRUE(setHighContrast(SystemColors{0x000000, 0xFFFFFF, 0xFFEB1A, 0x030201, 0x141414, 0x3FF23F, 0x00FFFF}));
  CoreState running, idle;
  running.Theme = idle.Theme = 2;
  running.Started = running.Running = true;
  running.TotalMs = 2 * kHourMs;
  const Rect planner{0, 0, kDatePlannerW, kDatePlannerH};
  // The states that normally bring in extra colours are painted on purpose: held buttons, which
  // are blended, and focus rings. The palettes are made inside the lambdas, at a time when high
  // contrast is already on.
  const struct {
    const char* name;
    std::function<void(Painter&)> paint;
  } windows[] = {
      {"widget, running, reset held, ring on start",
       [&](Painter& p) { paintCompact(p, kCompactClient, running, kHourMs, CompactButton::Reset, CompactButton::Start); }},
      {"widget, idle", [&](Painter& p) { paintCompact(p, kCompactClient, idle, 0, CompactButton::None); }},
      {"planner, apply held, ring on cancel",
       [&](Painter& p) { paintDatePlanner(p, planner, paletteFor(idle), PlannerButton::Apply, PlannerStop::Cancel); }},
      {"planner, cancel held, ring on the date",
       [&](Painter& p) { paintDatePlanner(p, planner, paletteFor(idle), PlannerButton::Cancel, PlannerStop::Date); }},
      {"reset hint", [&](Painter& p) { paintResetHint(p, at(0, 0, kResetHintW, kResetHintH), running); }},
      {"finish card, the first snooze held, the ring on the second",
       [&](Painter& p) {
         paintFinishCard(p, at(0, 0, kFinishCardW, kFinishCardH), "目标 · 考试", FinishButton::Snooze5,
                         FinishButton::Snooze15);
       }},
  };
  const auto isSystem = [&](Color c) { return std::ranges::find(allowed, c) != allowed.end(); };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    RecordingPainter p;
    w.paint(p);
    ASSERT_FALSE(p.calls.empty());
    for (const DrawCall& d : p.calls) {
      EXPECT_TRUE(isSystem(d.color)) << int(d.kind) << " " << d.text << " colour " << std::hex << d.color;
      // Only rounded shapes and circles have their border checked, so a border on another kind of
      // call is not looked at.
      if (d.kind == K::Round || d.kind == K::Circle) EXPECT_TRUE(isSystem(d.border)) << d.text << " border " << std::hex << d.border;
    }
  }
  const Palette pal = paletteFor(idle);
  EXPECT_EQ(hostFocusRingColor(pal), 0xFFEB1Au) << "the ring in the highlight colour";
  EXPECT_EQ(pal.accent, 0xFFEB1Au);
  // The setting is global to the process and would change the colours that later tests expect, so
  // it is switched off again; theme 2 then shows its own accent.
  ASSERT_TRUE(setHighContrast(std::nullopt));
  EXPECT_EQ(paletteFor(idle).accent, 0xADBA2Fu) << "off again, the theme's own";
}

}  // namespace
}  // namespace qv::host
