// The compact widget without a window: its geometry, which button a click or a key means and what
// it asks of the core, what it draws for a snapshot, what a screen reader is told, where it opens,
// snaps and parks the core window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/colors.h"
#include "draw/dpi.h"
#include "draw/recording_painter.h"
#include "host/model/countdown_view.h"
#include "host/model/palette.h"
#include "host/ui/compact_widget.h"

namespace qv::host {
namespace {

using K = DrawCall::Kind;
using B = CompactButton;

// Tests give places as corner and size, while Rect holds edges. Right and bottom lie one past the
// last pixel, so `at(116, 151, 158, 57)` is {116, 151, 274, 208}.
Rect at(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

// [SECTION] Geometry and buttons

TEST(CompactLayout, CellsAndCardsOfTheWidget) {
  const CompactLayout l = compactLayout(kCompactClient);
  const int32_t cellLefts[] = {116, 237, 361, 485}, cellRights[] = {233, 357, 481, 605};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.number[i], (Rect{cellLefts[i], 45, cellRights[i], 92}));
    EXPECT_EQ(l.unit[i], (Rect{cellLefts[i], 90, cellRights[i], 116}));
    if (i > 0) {
      // A divider is one pixel wide and begins where the cell before it ends, as 237 - 4 = 233 for
      // the second cell. The first cell has no cell before it, so its entry is not checked.
      EXPECT_EQ(l.divider[i], (Rect{cellLefts[i] - 4, 58, cellLefts[i] - 3, 109}));
    }
  }
  // Three cards of 158 with gaps of 8 fill 3 * 158 + 2 * 8 = 490, the width of the track from 116
  // to 606. Their texts keep 8 from either side.
  const int32_t cardLefts[] = {116, 282, 448};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.card[i], at(cardLefts[i], 151, 158, 57));
    EXPECT_EQ(l.cardLabel[i], (Rect{cardLefts[i] + 8, 156, cardLefts[i] + 150, 175}));
    EXPECT_EQ(l.cardValue[i], (Rect{cardLefts[i] + 8, 173, cardLefts[i] + 150, 204}));
  }
  EXPECT_EQ(l.track, (Rect{116, 135, 606, 143}));
  EXPECT_EQ(l.percent, (Rect{522, 117, 606, 134}));
  EXPECT_EQ(l.close, (Rect{576, 8, 606, 42}));
  EXPECT_EQ(compactStartRect(), (Rect{18, 16, 96, 68}));
  EXPECT_EQ(compactPauseRect(), (Rect{18, 80, 96, 132}));
  EXPECT_EQ(compactResetRect(), (Rect{18, 144, 96, 196}));
}

TEST(CompactLayout, CellsAndCardsKeepTheirMinimumWidthOnANarrowClient) {
  const CompactLayout l = compactLayout(at(0, 0, 300, 220));
  // Three cards of 110 need 330, more than the client's 300, so the minimum wins over fitting
  // inside the client.
  EXPECT_EQ(l.number[0].width(), 70);
  EXPECT_EQ(l.card[0].width(), 110);
}

TEST(CompactButtons, AreHalfOpenAndNeverAtNegativePoints) {
  const struct {
    Point p;
    B b;
  } cases[] = {
      {{576, 8}, B::Close},  {{605, 41}, B::Close},  {{606, 20}, B::None},   {{590, 42}, B::None},
      {{18, 16}, B::Start},  {{95, 67}, B::Start},   {{96, 40}, B::None},    {{50, 68}, B::None},
      {{18, 80}, B::Pause},  {{95, 131}, B::Pause},  {{18, 144}, B::Reset},  {{95, 195}, B::Reset},
      {{50, 196}, B::None},  {{17, 150}, B::None},   {{300, 60}, B::None},   {{-1, 20}, B::None},
      {{20, -1}, B::None},
  };
  // Right and bottom edges belong to no button: close spans 576 to 606, so x 605 hits it and 606
  // does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
    EXPECT_EQ(compactButtonAt(c.p), c.b);
  }
}

TEST(CompactButtons, AReleaseActsOnlyOverTheButtonThatWasPressed) {
  const Point start{50, 40}, reset{50, 170}, off{300, 60};
  const struct {
    const char* name;
    Point down, up;
    // What the press reports: whether it landed on a button. After a press on the bare panel
    // nothing is held, so the release over start finds no partner and does not act.
    bool held;
    B acts;
  } cases[] = {
      {"start", start, start, true, B::Start},
      {"reset", reset, reset, true, B::Reset},
      {"reset, released over start", reset, start, true, B::None},
      {"start, moved off", start, off, true, B::None},
      {"pressed on the panel", off, start, false, B::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompactState s;
    EXPECT_EQ(pressCompact(s, c.down), c.held);
    EXPECT_EQ(releaseCompact(s, c.up), c.acts);
    // The hold ends with the release even when nothing acts; left in place, it would keep the
    // button drawn pressed and could pair with a later release.
    EXPECT_EQ(s.pressedButton, B::None);
  }
}

TEST(CompactButtons, AMouseTakenAwayLeavesNoButtonHeld) {
  CompactState widget;
  ASSERT_TRUE(pressCompact(widget, {50, 170}));
  // dropButton reports whether a button was held, which is the caller's cue to redraw. It clears
  // the button in the same step, hence false on the second call.
  EXPECT_TRUE(dropButton(widget.pressedButton)) << "the reset button was drawn pressed";
  EXPECT_EQ(widget.pressedButton, B::None);
  EXPECT_FALSE(dropButton(widget.pressedButton)) << "nothing to redraw the second time";
  DatePlannerState planner;
  planner.pressed = PlannerButton::Apply;
  EXPECT_TRUE(dropButton(planner.pressed));
  EXPECT_EQ(planner.pressed, PlannerButton::None);
}

// The states the core's footer tells apart, each with what its buttons offer.
struct FooterCase {
  const char* name;
  CoreState s;
  bool start, pause, reset;  // available, as the core's footer draws its own
  std::string_view pauseLabel, pauseCommand;
};
std::vector<FooterCase> footerCases() {
  CoreState nothing, none, ready, noLength, running, paused, finished, preciseReady;
  none.Mode = "none";
  ready.Mode = "day";
  ready.Days = 1;
  ready.TotalMs = ready.PreviewRemaining = 86'400'000;
  // A mode without a length can be reset but not started: start needs a length, while reset needs
  // a mode other than empty or "none".
  noLength.Mode = "hour";
  // These copies are taken after `ready` has its mode and length, so the order matters: made
  // earlier, they would miss both.
  running = paused = finished = ready;
  running.Started = running.Running = true;
  // Started without Running is a stopped countdown. PausedRemaining then tells a pause from an
  // end: the 5'000 here can be resumed, the unset value in `finished` cannot.
  paused.Started = true;
  paused.PausedRemaining = 5'000;
  finished.Started = true;  // the time ran out: nothing left to resume
  preciseReady.Mode = "precise";
  preciseReady.PreciseTarget = 1'900'000'000'000;
  preciseReady.TotalMs = preciseReady.PreviewRemaining = 3'600'000;
  return {
      {"nothing chosen", nothing, false, false, false, "暂停", ""},
      {"no mode", none, false, false, false, "暂停", ""},
      {"a day chosen", ready, true, false, true, "暂停", ""},
      {"hours without a length", noLength, false, false, true, "暂停", ""},
      {"a precise target chosen", preciseReady, true, false, true, "暂停", ""},
      {"running", running, false, true, true, "暂停", "pause"},
      {"paused with time left", paused, false, true, true, "继续", "resume"},
      {"finished", finished, false, false, true, "继续", ""},
  };
}

TEST(CompactButtons, AreAvailableExactlyWhenTheCoresFooterButtonsAre) {
  for (const FooterCase& c : footerCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compactButtonEnabled(B::Start, c.s), c.start);
    EXPECT_EQ(compactButtonEnabled(B::Pause, c.s), c.pause);
    EXPECT_EQ(compactButtonEnabled(B::Reset, c.s), c.reset);
    EXPECT_TRUE(compactButtonEnabled(B::Close, c.s));
    // An unavailable button asks nothing of the core; an available one presses the core's own.
    EXPECT_EQ(compactCoreCommand(B::Start, c.s), c.start ? "start" : "");
    EXPECT_EQ(compactCoreCommand(B::Pause, c.s), c.pauseCommand);
    EXPECT_EQ(compactCoreCommand(B::Reset, c.s), c.reset ? "reset" : "");
    // Close is enabled in all of these states but has no command for the core, so an empty command
    // does not by itself mean a disabled button.
    EXPECT_EQ(compactCoreCommand(B::Close, c.s), "");
    // A reader hears the same: each button named as drawn, unavailable where it does nothing.
    const AccessTree tree = compactAccessTree({}, c.s, 0, 96, false);
    // The indexes below rely on the tree listing start, pause and reset first, in that order. A
    // shorter tree stops the test here, before the reads beyond its end.
    ASSERT_GE(tree.nodes.size(), 3u);
    EXPECT_EQ(tree.nodes[1].name, c.pauseLabel);
    EXPECT_EQ(tree.nodes[0].enabled, c.start);
    EXPECT_EQ(tree.nodes[1].enabled, c.pause);
    EXPECT_EQ(tree.nodes[2].enabled, c.reset);
  }
}

// The core's footer as far as the widget's commands reach it: each click changes the state at
// once, as the core handles a sent click before the call returns.
class FooterCore final : public CoreControl {
 public:
  CoreState state;
  bool readable = true, clickable = true;
  mutable std::vector<std::string> clicks;

  Result<CoreState> State() const override {
    if (!readable) return fail("ReadProcessMemory: gone");
    return state;
  }
  Result<std::string> UITab() const override { return std::string("day"); }
  bool Fullscreen() const override { return false; }
  Result<CoreFile> File() const override { return CoreFile{}; }
  Result<CountdownCopy> CopyCountdown() const override { return CountdownCopy{state, {}}; }
  Status RestoreCountdown(const CountdownCopy&) const override { return {}; }
  std::optional<Rect> HitClientRect(std::string_view) const override { return std::nullopt; }
  bool Shows(std::string_view) const override { return false; }
  bool ClickHit(std::string_view) const override { return false; }
  bool ClickHitForced(std::string_view id) const override {
    // A refused click returns before it is noted or changes the state, so `clicks` holds what the
    // core accepted, not what was tried.
    if (!clickable) return false;
    clicks.emplace_back(id);
    // The interface makes this method const, but the tests create the core as a plain local, so
    // the language allows writing through the cast.
    CoreState& s = const_cast<CoreState&>(state);
    if (id == "start" || id == "resume") s.Started = s.Running = true;
    // Started stays set, which makes this a pause and not a reset: the state is then started and
    // not running.
    if (id == "pause") s.Running = false;
    if (id == "reset") s.Started = s.Running = false;
    return true;
  }
  Status ClearTimingSelections(std::string_view) const override { return {}; }
  Status SetPreciseDraftAt(int64_t) const override { return {}; }
  Status SetPreciseTarget(int64_t, int64_t) const override { return {}; }
  bool ConsumeCompactRequest() const override { return false; }
  bool ConsumeDatePlannerRequest() const override { return false; }
  int64_t ConsumeSnoozeRequest() const override { return 0; }
  void Repaint() const override {}
  bool Answers() const override { return true; }
};

TEST(CompactCommands, AQuickStartThenPauseActsOnTheCoresStateOfTheMoment) {
  FooterCore core;
  core.state.Mode = "day";
  core.state.TotalMs = core.state.PreviewRemaining = 86'400'000;
  App app = newApp(core, AddonConfig{}, 0);
  storeSnapshot(app, core.state, 0);  // the last tick's snapshot; no tick comes between the clicks
  ASSERT_TRUE(pressCompactButton(app, B::Start));
  // The stored snapshot still says not started, and by it pause would be unavailable. The click
  // goes out because the press judges by the core's state of the moment, where the start has
  // already taken effect.
  ASSERT_TRUE(pressCompactButton(app, B::Pause));
  EXPECT_EQ(core.clicks, (std::vector<std::string>{"start", "pause"}));
  EXPECT_TRUE(core.state.Started);
  EXPECT_FALSE(core.state.Running);
  EXPECT_EQ(app.state, core.state) << "the widget repaints from what the core now holds";
}

TEST(CompactCommands, AnUnreadableCoreOrARefusedClickIsAnError) {
  const struct {
    const char* name;
    bool readable, clickable, started;
    B button;
    // True with zero clicks is a press that had nothing to ask: start on a started countdown, or
    // close. An error is reported when the read or the click itself fails.
    bool ok;
    size_t clicks;
  } cases[] = {
      {"start", true, true, false, B::Start, true, 1},
      {"start while started asks nothing", true, true, true, B::Start, true, 0},
      {"close asks nothing", true, true, true, B::Close, true, 0},
      {"unreadable", false, true, false, B::Start, false, 0},
      {"refused", true, false, true, B::Pause, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FooterCore core;
    core.state.Mode = "day";
    core.state.Days = 1;
    core.state.TotalMs = 86'400'000;
    core.state.Started = core.state.Running = c.started;
    App app = newApp(core, AddonConfig{}, 0);
    // The snapshot is stored while it would still permit the start, and reading is switched off
    // afterwards. The unreadable case thus shows that an old snapshot does not stand in for a
    // failed read.
    storeSnapshot(app, core.state, 0);
    core.readable = c.readable;
    core.clickable = c.clickable;
    EXPECT_EQ(pressCompactButton(app, c.button).has_value(), c.ok);
    EXPECT_EQ(core.clicks.size(), c.clicks);
  }
}

// [SECTION] Paint

struct Painted {
  RecordingPainter p;
  // The search returns the first match in drawing order, or null. The pointer leads into
  // `p.calls`, so it holds as long as this object lives and nothing more is painted into it.
  const DrawCall* text(std::string_view t) const {
    for (const DrawCall& c : p.calls)
      if (c.kind == K::Text && c.text == t) return &c;
    return nullptr;
  }
  const DrawCall* at(K kind, Rect r) const {
    for (const DrawCall& c : p.calls)
      if (c.kind == kind && c.r == r) return &c;
    return nullptr;
  }
};

Painted paint(const CoreState& s, int64_t rem, B pressed = B::None) {
  Painted out;
  paintCompact(out.p, kCompactClient, s, rem, pressed);
  return out;
}

TEST(CompactPaint, ProgressBarHasAMinimumLengthAndNoneAtZero) {
  EXPECT_EQ(compactProgressFill(490, 0.01), 8) << "4.9 rounds to 5, drawn 8 long";
  EXPECT_EQ(compactProgressFill(490, 0.0), 0);
  EXPECT_EQ(compactProgressFill(490, 0.5), 245);
  EXPECT_EQ(compactProgressFill(490, 1.0), 490);
  // Rounding comes first and the minimum second: a share that rounds to 0 draws no bar instead of
  // jumping to 8.
  EXPECT_EQ(compactProgressFill(490, 0.001), 0) << "0.49 rounds to nothing";

  CoreState s;
  s.Started = s.Running = true;
  s.TotalMs = 100'000;
  const Rect track{116, 135, 606, 143};
  // 1'000 of 100'000 have elapsed, which makes 4.9 on a track of 490; the minimum turns that into
  // 8, hence the bar from 116 to 124 below.
  const Painted early = paint(s, 99'000);  // 1 % elapsed
  const Painted none = paint(s, 100'000);
  const Palette pal = paletteFor(s);
  ASSERT_TRUE(early.at(K::Round, {116, 135, 124, 143}));
  EXPECT_EQ(early.at(K::Round, {116, 135, 124, 143})->color, pal.accent);
  ASSERT_TRUE(early.text("1.0%"));
  EXPECT_EQ(early.text("1.0%")->flags, 0x26u);
  int roundsOnTrack = 0;
  for (const DrawCall& c : none.p.calls) roundsOnTrack += c.kind == K::Round && c.r.Top == track.Top;
  EXPECT_EQ(roundsOnTrack, 1) << "only the track itself";
  EXPECT_TRUE(none.text("0.0%"));
}

TEST(CompactPaint, TimeCellsCardsAndTitle) {
  CoreState s;
  s.Mode = "day";
  s.Days = 120;
  s.TotalMs = 120LL * 86'400'000;
  s.Started = s.Running = true;
  // 100 days, 2 hours, 3 minutes and 4 seconds left.
  const int64_t rem = ((100LL * 24 + 2) * 60 + 3) * 60'000 + 4'000;
  const Painted w = paint(s, rem);
  const Palette pal = paletteFor(s);
  const struct {
    const char* text;
    Rect r;
  } cells[] = {{"100", {116, 45, 233, 92}}, {"02", {237, 45, 357, 92}}, {"03", {361, 45, 481, 92}},
               {"04", {485, 45, 605, 92}},  {"天", {116, 90, 233, 116}}, {"秒", {485, 90, 605, 116}}};
  // The four values differ, so a text found in the wrong cell betrays swapped units; hours,
  // minutes and seconds are padded to two digits.
  for (const auto& c : cells) {
    SCOPED_TRACE(c.text);
    const DrawCall* t = w.text(c.text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->r, c.r);
    EXPECT_EQ(t->flags, 0x25u);
  }
  EXPECT_EQ(w.text("100")->color, pal.text);
  EXPECT_EQ(w.text("天")->color, pal.muted2);
  const DrawCall* title = w.text(goalTitle(s));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->r, (Rect{130, 7, 572, 48}));
  EXPECT_EQ(title->flags, 0x8024u);
  ASSERT_TRUE(w.text("预计结束"));
  EXPECT_EQ(w.text("预计结束")->r, (Rect{456, 156, 598, 175}));
  // The value is looked up by its place in the third card, from 448 + 8 = 456 to 448 + 150 = 598.
  // Its text depends on the end instant, which this state leaves unset.
  const DrawCall* end = w.at(K::Text, {456, 173, 598, 204});
  ASSERT_TRUE(end);
  EXPECT_EQ(end->text, "—") << "no end instant yet";
  EXPECT_EQ(end->flags, 0x8025u);
  ASSERT_TRUE(w.at(K::Cell, {116, 14, 120, 44}));
  EXPECT_EQ(w.at(K::Cell, {116, 14, 120, 44})->color, pal.accent);
}

TEST(CompactPaint, ButtonsFollowTheCountdownsState) {
  CoreState idle, ready, running, paused, finished;
  ready.Mode = "hour";
  ready.Hours = 1;
  ready.TotalMs = 3'600'000;
  running = paused = finished = ready;
  running.Started = running.Running = true;
  paused.Started = finished.Started = true;
  paused.PausedRemaining = 60'000;
  const struct {
    const char* name;
    const CoreState& s;
    bool startLit, pauseLit;
    const char* pauseText;
  } cases[] = {
      {"nothing chosen", idle, false, false, "暂停"},
      {"ready to start", ready, true, false, "暂停"},
      {"running", running, false, true, "暂停"},
      {"paused", paused, false, true, "继续"},
      {"finished", finished, false, false, "继续"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Palette pal = paletteFor(c.s);
    // The same 30 seconds are passed for all five states, the finished one included, so what
    // lights a button is the state and not the remaining time.
    const Painted w = paint(c.s, 30'000);
    const DrawCall* start = w.at(K::Round, compactStartRect());
    const DrawCall* pause = w.at(K::Round, compactPauseRect());
    ASSERT_TRUE(start && pause);
    EXPECT_EQ(start->color, c.startLit ? pal.accent : pal.card2);
    EXPECT_EQ(start->border, c.startLit ? pal.accent : pal.line);
    EXPECT_EQ(w.text("开始")->color, c.startLit ? contrastText(pal.accent) : pal.muted2);
    EXPECT_EQ(pause->color, c.pauseLit ? pal.accent : pal.card2);
    ASSERT_TRUE(w.text(c.pauseText));
    EXPECT_EQ(w.text(c.pauseText)->color, c.pauseLit ? contrastText(pal.accent) : pal.muted2);
    EXPECT_EQ(start->size, 12);
  }
}

TEST(CompactPaint, ResetLooksPressedWhileHeld) {
  CoreState s;
  s.Theme = 1;
  const Palette pal = paletteFor(s);
  const Painted up = paint(s, 0), down = paint(s, 0, B::Reset);
  const DrawCall* normal = up.at(K::Round, compactResetRect());
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->color, pal.accentSoft);
  EXPECT_EQ(normal->border, pal.line);
  EXPECT_EQ(normal->size, 12);
  // The held button replaces the normal one: its box shrinks by one pixel on each side, from {18,
  // 144, 96, 196} to {19, 145, 95, 195}, and its rounding goes along from 12 to 11.
  EXPECT_FALSE(down.at(K::Round, compactResetRect()));
  const DrawCall* pressed = down.at(K::Round, {19, 145, 95, 195});
  ASSERT_TRUE(pressed);
  EXPECT_EQ(pressed->color, mixColor(pal.accentSoft, pal.accent, 0.32));
  EXPECT_EQ(pressed->border, pal.accent);
  EXPECT_EQ(pressed->size, 11);
  EXPECT_EQ(down.text("重置")->r, compactResetRect()) << "the label does not move";
}

TEST(CompactPaint, UsesTheCoresTheme) {
  for (int64_t theme : {0, 1, 3}) {
    SCOPED_TRACE(theme);
    CoreState s;
    s.Theme = theme;
    const Palette pal = paletteFor(s);
    const Painted w = paint(s, 0);
    // The order of the first two calls counts: the panel fills the client, then the frame is drawn
    // 1 inside it. Both must precede the rest, or they would cover it.
    ASSERT_GE(w.p.calls.size(), 2u);
    EXPECT_EQ(w.p.calls[0].kind, K::Cell);
    EXPECT_EQ(w.p.calls[0].color, pal.panel);
    EXPECT_EQ(w.p.calls[1].r, (Rect{1, 1, 619, 219}));
    EXPECT_EQ(w.p.calls[1].border, pal.line);
    EXPECT_EQ(w.p.calls[1].size, 24);
    EXPECT_EQ(w.text("×")->color, pal.muted);
  }
}

TEST(CompactPaint, OneMoreSecondChangesNothingOutsideTheTimeArea) {
  const Rect area = compactTimeArea(kCompactClient);
  EXPECT_EQ(area, (Rect{116, 45, 606, 143}));
  CoreState s;
  s.Mode = "hour";
  s.Hours = 2;
  s.TotalMs = 2 * 3'600'000;
  s.Started = s.Running = true;
  s.StartAt = 1'800'000'000'000;
  s.EndAt = s.StartAt + s.TotalMs;
  const struct {
    const char* name;
    // 3'600'200 is just over an hour and a second later 59:59 is left, so hours, minutes and
    // seconds change at once. At 7'132'000 the elapsed part goes from 68 to 69 of 7'200 seconds,
    // 0.94 to 0.96 percent, which rounds to 0.9 and then 1.0.
    int64_t before;
  } cases[] = {
      {"a second", 3'000'500},
      {"every unit rolls over", 3'600'200},
      {"the percentage moves on", 7'132'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Painted a = paint(s, c.before), b = paint(s, c.before - 1'000);
    // Calls are compared by index, which needs both paints to make the same number of them in the
    // same order.
    ASSERT_EQ(a.p.calls.size(), b.p.calls.size());
    int changed = 0;
    for (size_t i = 0; i < a.p.calls.size(); ++i) {
      const DrawCall &x = a.p.calls[i], &y = b.p.calls[i];
      if (x.kind == y.kind && x.r == y.r && x.color == y.color && x.border == y.border && x.text == y.text) continue;
      ++changed;
      // The old and the new rectangle must both lie inside: a repaint of the area alone has to
      // wipe what was there as well as draw what comes.
      for (const Rect& r : {x.r, y.r}) {
        EXPECT_TRUE(r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom)
            << "call " << i << " '" << y.text << "' outside";
      }
    }
    // Without this, a paint that ignored the time would pass, since no call would differ.
    EXPECT_GT(changed, 0);
  }
}

TEST(CompactPaint, TheTimePartAloneDrawsWhatTheWholePaintShowsInItsArea) {
  CoreState s;
  s.Theme = 2;
  s.TotalMs = 3'600'000;
  s.Started = s.Running = true;
  const int64_t rem = 1'234'567;
  const Rect area = compactTimeArea(kCompactClient);
  const Painted whole = paint(s, rem);
  RecordingPainter time;
  paintCompactTime(time, kCompactClient, s, rem);
  ASSERT_FALSE(time.calls.empty());
  // The part begins by filling its area with the panel's colour; otherwise the new digits would be
  // drawn over the old ones.
  EXPECT_EQ(time.calls[0].kind, K::Cell);
  EXPECT_EQ(time.calls[0].r, area);
  EXPECT_EQ(time.calls[0].color, paletteFor(s).panel);
  // The whole paint holds the time part as one run; besides it only the panel itself meets the area.
  const auto same = [](const DrawCall& a, const DrawCall& b) {
    return a.kind == b.kind && a.r == b.r && a.color == b.color && a.border == b.border && a.size == b.size &&
           a.text == b.text && a.font == b.font && a.flags == b.flags;
  };
  size_t start = 0;
  while (start < whole.p.calls.size() && !same(whole.p.calls[start], time.calls[0])) ++start;
  // If the fill is not found, `start` equals the number of calls and this check fails, which keeps
  // the loop below from reading past the end.
  ASSERT_LE(start + time.calls.size(), whole.p.calls.size());
  for (size_t i = 0; i < time.calls.size(); ++i) EXPECT_TRUE(same(whole.p.calls[start + i], time.calls[i])) << i;
  const auto meets = [&area](Rect r) {
    return r.Left < area.Right && area.Left < r.Right && r.Top < area.Bottom && area.Top < r.Bottom;
  };
  const Rect title = compactLayout(kCompactClient).title;
  // Pins the overlap that the exception below relies on: the title ends at 48 and the area starts
  // at 45. With a taller title, its glyphs might reach the time part.
  ASSERT_EQ(title.Bottom - area.Top, 3);
  for (size_t i = 0; i < whole.p.calls.size(); ++i) {
    if (i >= start && i < start + time.calls.size()) continue;
    const DrawCall& c = whole.p.calls[i];
    // The title's box reaches 3 rows into the area, but its single line is centred in 41 rows:
    // its glyphs end well above.
    if (!meets(c.r) || (c.kind == K::Text && c.r == title)) continue;
    // Whatever else meets the area must come before the time part and have the panel's colour; a
    // later or coloured call would be missing after a repaint of the time alone.
    EXPECT_LT(i, start) << "drawn over the time part";
    EXPECT_EQ(c.color, paletteFor(s).panel) << "call " << i;
    EXPECT_TRUE(c.r == kCompactClient || c.r == compactLayout(kCompactClient).frame) << "call " << i;
  }
}

// [SECTION] Keyboard and focus ring

CoreState readyState() {
  CoreState s;
  s.Mode = "day";
  s.Days = 1;
  // This length is what makes start available; PreviewRemaining stays unset. The keyboard tests
  // count on start and reset being enabled here and pause not.
  s.TotalMs = 86'400'000;
  return s;
}
CoreState runningState() {
  CoreState s = readyState();
  s.Started = s.Running = true;
  return s;
}

TEST(CompactKeyboard, TabGoesRoundTheEnabledButtonsInReadingOrder) {
  const CoreState nothingChosen;
  const struct {
    const char* name;
    CoreState s;
    // Each list is one longer than the round of enabled buttons, so the last press shows the wrap:
    // for the ready state, close to start forward and start to close backward.
    std::vector<B> forward, backward;  // from no focus
  } cases[] = {
      {"ready", readyState(), {B::Start, B::Reset, B::Close, B::Start}, {B::Close, B::Reset, B::Start, B::Close}},
      {"running", runningState(), {B::Pause, B::Reset, B::Close, B::Pause}, {B::Close, B::Reset, B::Pause, B::Close}},
      {"nothing chosen", nothingChosen, {B::Close, B::Close}, {B::Close, B::Close}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool back : {false, true}) {
      CompactState s;
      std::vector<B> seen;
      for (size_t i = 0; i < (back ? c.backward : c.forward).size(); ++i) {
        EXPECT_EQ(compactKey(s, c.s, back ? CompactKey::ShiftTab : CompactKey::Tab), B::None);
        seen.push_back(s.focused);
      }
      EXPECT_EQ(seen, back ? c.backward : c.forward);
      EXPECT_EQ(compactRing(s, c.s), s.focused) << "a key shows the ring";
    }
  }
  // Start pressed by the keyboard turns disabled under the focus: no ring there, and Tab goes on
  // from its place.
  CompactState s;
  s.focused = B::Start;
  s.focusShown = true;
  // Running disables start, so the ring is withheld although focusShown is set. The focus still
  // marks a place in the order: Tab goes on to pause, Shift+Tab back round to close.
  EXPECT_EQ(compactRing(s, runningState()), B::None);
  EXPECT_EQ(compactKey(s, runningState(), CompactKey::Tab), B::None);
  EXPECT_EQ(s.focused, B::Pause);
  s.focused = B::Start;
  compactKey(s, runningState(), CompactKey::ShiftTab);
  EXPECT_EQ(s.focused, B::Close);
}

TEST(CompactKeyboard, EnterPressesTheFocusedButtonAsAClickDoesAndEscapeLeaves) {
  const CoreState ready = readyState();
  CompactState s;
  EXPECT_EQ(compactKey(s, ready, CompactKey::Press), B::None) << "no button before Tab";
  EXPECT_EQ(compactRing(s, ready), B::None);
  compactKey(s, ready, CompactKey::Tab);
  const B pressed = compactKey(s, ready, CompactKey::Press);
  EXPECT_EQ(pressed, B::Start);
  EXPECT_EQ(compactCoreCommand(pressed, ready), "start");
  EXPECT_EQ(compactKey(s, ready, CompactKey::Escape), B::Close);

  // A click hides the ring; the keyboard goes on from the clicked button.
  EXPECT_TRUE(pressCompact(s, {50, 170}));
  releaseCompact(s, {50, 170});
  EXPECT_EQ(s.focused, B::Reset);
  EXPECT_EQ(compactRing(s, ready), B::None);
  compactKey(s, ready, CompactKey::Tab);
  EXPECT_EQ(compactRing(s, ready), B::Close);
  // A click on no button hides the ring and keeps the focus.
  EXPECT_FALSE(pressCompact(s, {300, 60}));
  EXPECT_EQ(s.focused, B::Close);
  EXPECT_EQ(compactRing(s, ready), B::None);
}

TEST(CompactKeyboard, TheMenuKeysOpenTheMenuUnderTheFocusedButton) {
  const CoreState ready = readyState();  // pause is drawn disabled
  const struct {
    B focused;
    // The menu hangs from the button's lower left corner: start spans {18, 16, 96, 68}, which
    // gives {18, 68}. With no focus, or with the focus on a disabled button, it opens at {13, 13}.
    Point at;
  } cases[] = {
      {B::None, {13, 13}}, {B::Start, {18, 68}}, {B::Pause, {13, 13}}, {B::Reset, {18, 196}}, {B::Close, {576, 42}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.focused));
    CompactState s;
    s.focused = c.focused;
    EXPECT_EQ(compactMenuAnchor(s, ready), c.at);
  }
}

TEST(CompactKeyboard, CtrlArrowsMoveAStepThatLeavesAnEdgeAndSnapsNearOne) {
  using N = CompactNudge;
  const Rect work = at(0, 0, 1920, 1040);
  const struct {
    const char* name;
    Rect widget;
    N d;
    int32_t dpi;
    // A step is 24 at 96 DPI and 36 at 144, while the snap reaches 18 at 96. The step has to be
    // the longer one: from 1300 it lands on 1276, 24 away, and stays there; a step within the snap
    // distance would be pulled back for good.
    Point to;  // after the step and the snap
  } cases[] = {
      {"right", at(100, 200, 620, 220), N::Right, 96, {124, 200}},
      {"left", at(100, 200, 620, 220), N::Left, 96, {76, 200}},
      {"up", at(100, 200, 620, 220), N::Up, 96, {100, 176}},
      {"down", at(100, 200, 620, 220), N::Down, 96, {100, 224}},
      {"36 pixels at 144 DPI", at(100, 200, 930, 330), N::Right, 144, {136, 200}},
      {"away from the right edge it snapped to", at(1300, 400, 620, 220), N::Left, 96, {1276, 400}},
      {"onto the right edge from 40 short", at(1260, 400, 620, 220), N::Right, 96, {1300, 400}},
      {"onto the top from 20 below", at(500, 20, 620, 220), N::Up, 96, {500, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From 1260 the step gives 1284, 16 short of 1300, so the snap finishes the move; from 20
    // below the top, the step gives -4 and the snap brings it to 0.
    const Point moved = nudgedPosition(c.widget, c.d, c.dpi);
    const Rect r{moved.X, moved.Y, moved.X + c.widget.width(), moved.Y + c.widget.height()};
    EXPECT_EQ(snapToWorkArea(r, work, c.dpi), c.to);
  }
}

TEST(CompactKeyboard, TheRingStandsOutFromThePanelAndInputBoxesInEveryTheme) {
  EXPECT_NEAR(contrastRatio(rgb(0, 0, 0), rgb(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(rgb(118, 118, 118), rgb(255, 255, 255)), 4.54, 0.01);
  const struct {
    const char* name;
    int64_t theme;
    Color accent;
  } cases[] = {
      {"light", 0, 0},         {"indigo", 1, 0},
      {"teal", 2, 0},          {"rose", 3, 0},
      {"custom unset", 4, 0},  {"custom navy", 4, rgb(20, 40, 90)},
      {"custom as the panel", 4, rgb(9, 29, 50)}, {"custom white", 4, rgb(255, 255, 255)},
      {"custom amber", 4, rgb(230, 160, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoreState s;
    s.Theme = c.theme;
    s.CustomAccent = c.accent;
    const Palette pal = paletteFor(s);
    const Color ring = hostFocusRingColor(pal);
    EXPECT_GE(contrastRatio(ring, pal.panel), kFocusRingContrast);
    EXPECT_GE(contrastRatio(ring, pal.edit), kFocusRingContrast);
    // The accent is kept as the ring's colour when it reaches the contrast against both
    // backgrounds. When it falls short on either, the ring may be another colour and just the two
    // checks above apply.
    if (contrastRatio(pal.accent, pal.panel) >= kFocusRingContrast &&
        contrastRatio(pal.accent, pal.edit) >= kFocusRingContrast) {
      EXPECT_EQ(ring, pal.accent) << "the window's accent where it stands out";
    }
  }
}

TEST(CompactPaint, TheFocusRingGoesRoundTheButtonUnderIt) {
  const struct {
    B ring;
    CoreState s;
    const char* label;  // drawn in the button
  } cases[] = {
      {B::Start, readyState(), "开始"},
      {B::Pause, runningState(), "暂停"},
      {B::Reset, runningState(), "重置"},
      {B::Close, readyState(), "×"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Palette pal = paletteFor(c.s);
    Painted w;
    paintCompact(w.p, kCompactClient, c.s, 30'000, B::None, c.ring);
    const Rect r = compactButtonRect(compactLayout(kCompactClient), c.ring);
    // The ring is made of two filled boxes, 5 and 3 outside the button: the inner one, in the
    // panel's colour, covers the middle of the outer and leaves a band 2 wide. Start at {18, 16,
    // 96, 68} gets {13, 11, 101, 73} and {15, 13, 99, 71}.
    const auto outset = [&r](int32_t d) { return Rect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; };
    const DrawCall* outer = w.at(K::Round, outset(5));
    const DrawCall* inner = w.at(K::Round, outset(3));
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->color, hostFocusRingColor(pal));
    EXPECT_EQ(outer->border, outer->color);
    EXPECT_EQ(outer->size, 17) << "round like the button, 5 outside it";
    EXPECT_EQ(inner->color, pal.panel);
    EXPECT_EQ(inner->size, 15);
    // Both pointers lead into the same list of calls, so their order is the drawing order; the
    // inner box must follow the outer or it would be covered.
    EXPECT_EQ(inner, outer + 1);
    EXPECT_LT(inner, w.text(c.label)) << "under the button";
    if (const DrawCall* button = w.at(K::Round, r)) {
      EXPECT_LT(inner, button);
    }
    // Without a ring, nothing of that colour around the button.
    const Painted none = paint(c.s, 30'000);
    EXPECT_FALSE(none.at(K::Round, outset(5)));
  }
}

// [SECTION] What a screen reader is told

TEST(CompactAccess, ButtonsAsDrawnOnTheirHitRectanglesAndTheTimeInTheTooltipsWords) {
  CoreState paused = readyState(), finished = readyState();
  paused.Started = finished.Started = true;
  paused.PausedRemaining = 600'000;
  const struct {
    const char* name;
    CoreState s;
    // Parts of a second are dropped from the text: 604'798'400 is 1.6 seconds short of 7 days and
    // reads 6 days 23:59:58.
    int64_t rem;
    std::vector<std::string> names;
    std::vector<bool> enabled;
    std::string time;
  } cases[] = {
      {"ready", readyState(), 86'400'000, {"开始", "暂停", "重置", "退出紧凑模式"}, {true, false, true, true},
       "1天 00:00:00"},
      {"running", runningState(), 604'798'400, {"开始", "暂停", "重置", "退出紧凑模式"}, {false, true, true, true},
       "剩余 6天 23:59:58"},
      {"paused", paused, 600'000, {"开始", "继续", "重置", "退出紧凑模式"}, {false, true, true, true},
       "已暂停 · 剩余 00:10:00"},
      // A finished countdown is stopped with nothing left to resume: its pause button reads resume,
      // unavailable as the core's own.
      {"finished", finished, 0, {"开始", "继续", "重置", "退出紧凑模式"}, {false, false, true, true}, "已结束"},
  };
  // A DPI other than 96 makes pixels differ from the layout's own units, so a rectangle left
  // unscaled would be noticed.
  constexpr int32_t kDpi = 144;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AccessTree t = compactAccessTree(CompactState{}, c.s, c.rem, kDpi, true);
    ASSERT_EQ(t.nodes.size(), 5u);
    EXPECT_EQ(t.focused, -1);
    const Painted w = paint(c.s, c.rem);
    for (size_t i = 0; i < 4; ++i) {
      const AccessNode& n = t.nodes[i];
      SCOPED_TRACE(n.name);
      EXPECT_EQ(n.role, AccessRole::PushButton);
      EXPECT_EQ(n.name, c.names[i]);
      EXPECT_EQ(n.enabled, c.enabled[i]);
      EXPECT_EQ(n.window, 0u);
      // A click in the middle of the node's pixels lands on the button it names.
      const Point centre = unscalePoint({(n.r.Left + n.r.Right) / 2, (n.r.Top + n.r.Bottom) / 2}, kDpi);
      EXPECT_EQ(compactButtonAt(centre), kCompactTabOrder[i]);
      EXPECT_EQ(compactButtonOfKey(n.key), kCompactTabOrder[i]) << "a reader's press finds the button";
      EXPECT_EQ(n.r, scaleRect(compactButtonRect(compactLayout(kCompactClient), kCompactTabOrder[i]), kDpi));
      if (i < 3) {
        ASSERT_TRUE(w.text(n.name)) << "named as drawn";
        EXPECT_EQ(w.text(n.name)->r, compactButtonRect(compactLayout(kCompactClient), kCompactTabOrder[i]));
      }
    }
    EXPECT_EQ(t.nodes[4].role, AccessRole::StaticText);
    EXPECT_EQ(compactButtonOfKey(t.nodes[4].key), B::None);
    EXPECT_EQ(t.nodes[4].name, c.time);
    EXPECT_EQ(t.nodes[4].r, scaleRect(compactTimeArea(kCompactClient), kDpi));
  }
  // The focused button is focused while the widget has the keyboard.
  CompactState focusedReset;
  focusedReset.focused = B::Reset;
  // 2 is the index of reset among the nodes, which follow the tab order; without the keyboard the
  // same state reports -1.
  EXPECT_EQ(compactAccessTree(focusedReset, runningState(), 0, 96, true).focused, 2);
  EXPECT_EQ(compactAccessTree(focusedReset, runningState(), 0, 96, false).focused, -1);
}

// [SECTION] Placement

TEST(CompactPlacement, OpensWhereStoredWhileAScreenShowsIt) {
  const Rect core = at(380, 90, 1160, 900);
  const std::vector<Rect> oneScreen = {at(0, 0, 1920, 1040)};
  // The widget of 620 x 220 is centred on the core window: (1160 - 620) / 2 = 270 and (900 - 220)
  // / 2 = 340.
  const Point centred{380 + 270, 90 + 340};
  const struct {
    const char* name;
    AddonConfig cfg;
    std::vector<Rect> areas;
    // A widget stored at 1900, -200 still shows 20 x 20 pixels, enough to keep it and pull it
    // inside to 1920 - 620 = 1300 and 0. Stored at x 1920 it shows none, since the right edge is
    // exclusive, and it is centred instead.
    Point opens;
  } cases[] = {
      {"no stored place", {}, oneScreen, centred},
      {"stored on the screen", {.CompactX = 1300, .CompactY = 820, .HasPos = true}, oneScreen, {1300, 820}},
      {"stored half off the edge", {.CompactX = 1900, .CompactY = -200, .HasPos = true}, oneScreen, {1300, 0}},
      {"stored on a monitor that was removed", {.CompactX = 2500, .CompactY = 300, .HasPos = true}, oneScreen,
       centred},
      {"just beyond the right edge", {.CompactX = 1920, .CompactY = 300, .HasPos = true}, oneScreen, centred},
      {"on the second monitor", {.CompactX = 2500, .CompactY = 300, .HasPos = true},
       {at(0, 0, 1920, 1040), at(1920, 0, 1280, 1024)}, {2500, 300}},
      {"no monitor found", {.CompactX = 10, .CompactY = 10, .HasPos = true}, {}, centred},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compactOpeningPosition(c.cfg, core, c.areas, 96), c.opens);
  }
  // Halves are cut toward zero: (301 - 620) / 2 gives -159 and (101 - 220) / 2 gives -59, so 500
  // becomes 341 and 441.
  EXPECT_EQ(compactOpeningPosition({}, at(500, 500, 301, 101), oneScreen, 96), (Point{341, 441})) << "truncated halves";
  EXPECT_EQ(compactOpeningPosition({}, at(0, 0, 301, 101), oneScreen, 96), (Point{0, 0})) << "kept on the screen";
  // At 150 % the widget is 930 x 330, centred the same way; a stored place is kept in pixels.
  EXPECT_EQ(compactWindowSize(144), at(0, 0, 930, 330));
  EXPECT_EQ(compactOpeningPosition({}, core, oneScreen, 144), (Point{380 + 115, 90 + 285}));
  EXPECT_EQ(compactOpeningPosition({.CompactX = 900, .CompactY = 700, .HasPos = true}, core, oneScreen, 144),
            (Point{900, 700}));
  // 1920 - 930 = 990 and 1040 - 330 = 710 are the last places where the larger widget fits.
  EXPECT_EQ(compactOpeningPosition({.CompactX = 1300, .CompactY = 820, .HasPos = true}, core, oneScreen, 144),
            (Point{990, 710}))
      << "the larger widget stored near the corner is kept wholly inside";
}

TEST(CompactPlacement, AWidgetNoScreenShowsComesBackInsideTheNearestWorkArea) {
  const std::vector<Rect> small = {at(0, 0, 1280, 720)}, two = {at(0, 0, 1280, 720), at(1280, 0, 1920, 1080)};
  const struct {
    const char* name;
    Point widget;
    Rect core;
    std::vector<Rect> areas;
    // A widget with no pixel on a screen is centred on the core window, then pulled into the
    // nearest work area. With the core at 4000, 200 the centred place is 4270, 540; the right
    // screen ends at 3200, so x becomes 3200 - 620 = 2580.
    Point placed;
  } cases[] = {
      {"left on a screen that shrank", {1300, 860}, at(380, 90, 1160, 900), small, {650, 430}},
      {"partly shown, pulled inside", {1000, 600}, at(380, 90, 1160, 900), small, {660, 500}},
      {"wholly shown", {600, 400}, at(380, 90, 1160, 900), small, {600, 400}},
      {"the core window off every screen too", {3000, 3000}, at(2000, 1000, 1160, 900), small, {660, 500}},
      {"the core window beyond the right monitor", {-5000, 0}, at(4000, 200, 1160, 900), two, {2580, 540}},
      {"a work area smaller than the widget", {3000, 0}, at(2000, 0, 1160, 900), {at(0, 0, 400, 100)}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compactPlacement(c.widget, c.core, c.areas, 96), c.placed);
  }
  // The larger widget of 200 % (1240 x 440) is kept inside the same screen.
  EXPECT_EQ(compactPlacement({3000, 3000}, at(2000, 1000, 1160, 900), small, 192), (Point{40, 280}));
}

TEST(CompactPlacement, SnapsWithin18PixelsOfAWorkAreaEdge) {
  const Rect work = at(0, 0, 1920, 1040);
  const struct {
    const char* name;
    Rect widget;
    int32_t dpi;
    // Flush right is 1920 - 620 = 1300 and flush bottom 1040 - 220 = 820. The distance counts from
    // either side of an edge and includes the limit, so 1282 and 1318 both snap; -300 is too far
    // out and is left alone.
    Point to;
  } cases[] = {
      {"18 from the right", at(1282, 400, 620, 220), 96, {1300, 400}},
      {"19 from the right", at(1281, 400, 620, 220), 96, {1281, 400}},
      {"18 beyond the right", at(1318, 400, 620, 220), 96, {1300, 400}},
      {"18 from the left and top", at(18, 18, 620, 220), 96, {0, 0}},
      {"19 from the top", at(500, 19, 620, 220), 96, {500, 19}},
      {"18 from the bottom", at(500, 802, 620, 220), 96, {500, 820}},
      {"far outside stays", at(-300, 900, 620, 220), 96, {-300, 900}},
      {"right wins over left on a narrow work area", at(5, 5, 620, 220), 96, {10, 0}},
      // The distance scales: 27 pixels at 150 %, 36 at 200 %.
      {"27 from the left at 144 DPI", at(27, 400, 930, 330), 144, {0, 400}},
      {"28 from the left at 144 DPI", at(28, 400, 930, 330), 144, {28, 400}},
      {"36 from the top at 192 DPI", at(500, 36, 1240, 440), 192, {500, 0}},
      {"37 from the top at 192 DPI", at(500, 37, 1240, 440), 192, {500, 37}},
  };
  // On this area the widget at 5 is 5 away from both side edges; the right one decides and places
  // it at 630 - 620 = 10.
  const Rect narrow = at(0, 0, 630, 1040);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The narrow area is chosen by how the case's name begins, so renaming that case would try it
    // on the wide one.
    EXPECT_EQ(snapToWorkArea(c.widget, std::string_view(c.name).starts_with("right wins") ? narrow : work, c.dpi),
              c.to);
  }
}

// Two monitors side by side, the right one shorter and without a taskbar.
const std::vector<Rect> kTwoScreens = {at(0, 0, 1920, 1040), at(1920, 0, 1280, 1024)};
// At 288 DPI the widget is 1860 x 660, wider than the right screen's 1280; the tests that go
// through these values have to allow for that.
constexpr int32_t kDpis[] = {96, 120, 144, 192, 288};

// Edges may coincide: right and bottom are exclusive in both rectangles, so a widget flush with an
// edge still counts as inside.
bool wholly(Rect widget, Rect area) {
  return widget.Left >= area.Left && widget.Top >= area.Top && widget.Right <= area.Right &&
         widget.Bottom <= area.Bottom;
}

TEST(CompactPlacement, ADraggedOrStoredWidgetIsKeptWhollyInsideTheWorkAreaItCoversMost) {
  const struct {
    const char* name;
    Rect widget;
    // The larger share decides the screen: from 1700 the widget has 220 columns on the left screen
    // and 400 on the right, from 1500 it has 420 and 200. It is then moved just far enough to fit,
    // so y stays 300.
    Point kept;
  } cases[] = {
      {"inside stays", at(300, 200, 620, 220), {300, 200}},
      {"half off the left edge", at(-300, 400, 620, 220), {0, 400}},
      {"above the top", at(500, -120, 620, 220), {500, 0}},
      {"over the taskbar", at(500, 900, 620, 220), {500, 820}},
      {"across the border, mostly on the right screen", at(1700, 300, 620, 220), {1920, 300}},
      {"across the border, mostly on the left screen", at(1500, 300, 620, 220), {1300, 300}},
      {"below the shorter right screen", at(2000, 900, 620, 220), {2000, 804}},
      {"in no screen, nearest the right one", at(2000, 1100, 620, 220), {2000, 804}},
      {"off the right screen's right edge", at(3000, 500, 620, 220), {2580, 500}},
      {"wider than the screen: its left edge wins", at(2000, 100, 1860, 660), {1920, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keptOnScreen(c.widget, kTwoScreens), c.kept);
  }
  EXPECT_EQ(keptOnScreen(at(-5000, 10, 620, 220), {}), (Point{-5000, 10})) << "no work area known";
}

TEST(CompactPlacement, AStepTowardAnEdgeTheWidgetTouchesDoesNothingAtEveryDpiOnBothScreens) {
  using N = CompactNudge;
  for (const int32_t dpi : kDpis) {
    const Rect size = compactWindowSize(dpi);
    for (const Rect& area : kTwoScreens) {
      SCOPED_TRACE(testing::Message() << dpi << " DPI on the screen at " << area.Left);
      // At 288 DPI on the right screen, 3200 - 1860 = 1340 would lie left of that screen; the
      // maximum makes its left edge at 1920 the furthest place.
      const int32_t right = std::max(area.Left, area.Right - size.width());
      const int32_t bottom = std::max(area.Top, area.Bottom - size.height());
      // Away from the other edges by more than the snap distance, where the widget fits.
      const int32_t x = std::min(area.Left + 100, right), y = std::min(area.Top + 100, bottom);
      const struct {
        Point from;
        N d;
      } edges[] = {{{area.Left, y}, N::Left}, {{x, area.Top}, N::Up}, {{right, y}, N::Right}, {{x, bottom}, N::Down}};
      for (const auto& e : edges) {
        SCOPED_TRACE(int(e.d));
        const Rect widget = at(e.from.X, e.from.Y, size.width(), size.height());
        const Point to = nudgedPosition(widget, e.d, dpi);
        // A step left at 96 DPI from 1920 to 1896 puts 24 columns on the other screen and leaves
        // 596. The larger share keeps the widget on its own screen, so it is brought back to
        // exactly where it started.
        EXPECT_EQ(settledPosition(at(to.X, to.Y, size.width(), size.height()), kTwoScreens, dpi), e.from);
      }
    }
  }
}

TEST(CompactPlacement, ManyStepsOrADragEndWhollyInsideTheScreenTheWidgetWasOn) {
  using N = CompactNudge;
  for (const int32_t dpi : kDpis) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    const Rect size = compactWindowSize(dpi);
    // 60 steps left and 30 up from the middle of each screen, as a user holding Ctrl+arrows.
    for (const Rect& area : kTwoScreens) {
      Point p{area.Left + 300, area.Top + 300};
      // At 96 DPI, 12 steps of 24 bring the 300 down to 12, which snaps to the edge; the remaining
      // 48 steps left must then change nothing. The steps up go the same way.
      for (int i = 0; i < 90; ++i) {
        const Point to = nudgedPosition(at(p.X, p.Y, size.width(), size.height()), i < 60 ? N::Left : N::Up, dpi);
        p = settledPosition(at(to.X, to.Y, size.width(), size.height()), kTwoScreens, dpi);
        // A widget wider than the screen cannot lie wholly inside, so that case is let through
        // here; the final check still asks for the screen's corner.
        ASSERT_TRUE(wholly(at(p.X, p.Y, size.width(), size.height()), area) || size.width() > area.width())
            << "step " << i << " left it at " << p.X << "," << p.Y;
      }
      EXPECT_EQ(p, (Point{area.Left, area.Top}));
    }
  }
  // A drop snaps to the edges of the screen it lands on, then lies wholly inside it.
  EXPECT_EQ(settledPosition(at(1290, 830, 620, 220), kTwoScreens, 96), (Point{1300, 820})) << "snapped into a corner";
  // From 1800 the widget has 120 columns on the left screen and 500 on the right, so it goes to
  // 1920, and to 1024 - 220 = 804 on that shorter screen.
  EXPECT_EQ(settledPosition(at(1800, 830, 620, 220), kTwoScreens, 96), (Point{1920, 804})) << "dropped across";
  EXPECT_EQ(settledPosition(at(-700, -50, 930, 330), kTwoScreens, 144), (Point{0, 0})) << "dropped off the left";
}

TEST(CompactPlacement, ParksTheCoreWindowOffScreenWithAUsableSize) {
  EXPECT_EQ(parkedCoreRect(at(380, 90, 1160, 900)), at(-32000, -32000, 1160, 900));
  // A side below 100 is replaced on its own: 80 high becomes 900 and, in the next case, 99 wide
  // becomes 1160, while exactly 100 is kept.
  EXPECT_EQ(parkedCoreRect(at(380, 90, 700, 80)), at(-32000, -32000, 700, 900));
  EXPECT_EQ(parkedCoreRect(at(380, 90, 99, 100)), at(-32000, -32000, 1160, 100));
}

TEST(CompactMenu, ChoicesToggleAndSetTheOpacity) {
  AddonConfig cfg;
  // The lambda reads `cfg` anew at each call, so toggles made in between show up; a plus stands
  // for checked, a minus for unchecked.
  auto checked = [&] {
    std::string out;
    for (const WidgetMenuItem& item : widgetMenu(cfg)) out += std::string(item.text) + (item.checked ? "+" : "-") + " ";
    return out;
  };
  EXPECT_EQ(checked(), "鼠标移开时半透明- 锁定位置- 结束时提示音+ ");
  EXPECT_EQ(widgetAlpha(cfg, false), 255);
  toggleWidgetChoice(cfg, WidgetChoice::Translucent);
  toggleWidgetChoice(cfg, WidgetChoice::Locked);
  toggleWidgetChoice(cfg, WidgetChoice::FinishSound);
  EXPECT_EQ(checked(), "鼠标移开时半透明+ 锁定位置+ 结束时提示音- ");
  EXPECT_EQ(widgetAlpha(cfg, false), kTranslucentAlpha);
  EXPECT_EQ(widgetAlpha(cfg, true), 255) << "opaque under the pointer";
  toggleWidgetChoice(cfg, WidgetChoice::Translucent);
  EXPECT_EQ(widgetAlpha(cfg, false), 255);
}

}  // namespace
}  // namespace qv::host
