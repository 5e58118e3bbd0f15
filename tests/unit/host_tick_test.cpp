// The controller's tick with a fake core and a fake clock: what it reads, clears, opens and
// repaints, tick by tick.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "host/ui/app.h"
#include "host/ui/work_area.h"

namespace qv::host {
namespace {

// Drives tick() by hand and checks its effect on the outside. A test sets the fields of FakeCore
// and calls at() with a time; tick() then reads the core and the overridden clock, updates app and
// calls the functions in HostWindows, which mostly count themselves in calls. Some also change app
// or coreVisible, so the next tick finds the effect of the last one. This state lives on between
// ticks, so tests with several cases renew or clear it. The silence and work-area tables at the
// end need none of it.
constexpr int64_t kStart = 1'800'000'000'000;

class FakeCore final : public CoreControl {
 public:
  // While false, State() fails like a core whose memory cannot be read. tabReadable does the same
  // for UITab() alone, so the tab can be lost in a tick whose snapshot is good.
  bool readable = true;
  CoreState state;
  std::string tab = "day";
  bool tabReadable = true;
  CoreFile file;
  mutable std::vector<std::string> clears;
  mutable int compactRequests = 0, plannerRequests = 0;
  mutable int64_t snoozeRequest = 0;

  Result<CoreState> State() const override {
    if (!readable) return fail("ReadProcessMemory(0,168): gone");
    return state;
  }
  Result<std::string> UITab() const override {
    if (!tabReadable) return fail("unreadable");
    return tab;
  }
  bool Fullscreen() const override { return false; }
  Result<CoreFile> File() const override { return file; }
  Result<CountdownCopy> CopyCountdown() const override { return CountdownCopy{state, {}}; }
  Status RestoreCountdown(const CountdownCopy&) const override { return {}; }
  std::optional<Rect> HitClientRect(std::string_view) const override { return std::nullopt; }
  bool Shows(std::string_view) const override { return false; }
  bool ClickHit(std::string_view) const override { return false; }
  bool ClickHitForced(std::string_view) const override { return false; }
  Status ClearTimingSelections(std::string_view t) const override {
    clears.emplace_back(t);
    return {};
  }
  Status SetPreciseDraftAt(int64_t) const override { return {}; }
  Status SetPreciseTarget(int64_t, int64_t) const override { return {}; }
  // The comma expression sets the count to zero and yields true; with nothing pending, && stops
  // before it. A request is thus handed out once, and mutable lets this const method use it up.
  bool ConsumeCompactRequest() const override { return compactRequests > 0 && (compactRequests = 0, true); }
  bool ConsumeDatePlannerRequest() const override { return plannerRequests > 0 && (plannerRequests = 0, true); }
  int64_t ConsumeSnoozeRequest() const override { return std::exchange(snoozeRequest, 0); }
  void Repaint() const override {}
  bool Answers() const override { return true; }
};

class Tick : public ::testing::Test {
 protected:
  void SetUp() override {
    app = newApp(core, AddonConfig{}, kStart);
    // The callbacks capture the fixture and look up app when called, so they stay valid after a
    // test assigns a fresh app.
    w.coreExists = [this] { return coreExists; };
    w.coreVisible = [this] { return coreVisible; };
    w.compactExists = [this] { return app.compact.mode; };
    w.shutdown = [this] { ++calls["shutdown"]; };
    w.revealCore = [this] {
      ++calls["reveal"];
      coreVisible = true;
    };
    w.enterCompact = [this] {
      ++calls["compact"];
      app.compact.mode = true;
    };
    w.showDatePlanner = [this] { ++calls["planner"]; };
    // "repaint" counts both sorts and "repaint time" those for the seconds, so the whole repaints
    // are the difference.
    w.repaintCompact = [this](CompactRepaint what) {
      ++calls["repaint"];
      if (what == CompactRepaint::Time) ++calls["repaint time"];
    };
    w.hideResetHint = [this] {
      ++calls["hideHint"];
      app.hint.active = false;
    };
    w.showResetHint = [this] { ++calls["showHint"]; };
    w.showFinish = [this] {
      ++calls["finish"];
      app.finish.visible = true;
    };
    // Leaves app.finish.visible alone, unlike showFinish: where a test later finds it false, the
    // controller cleared it.
    w.hideFinish = [this] { ++calls["hideFinish"]; };
    w.positionFinish = [this] { ++calls["placeFinish"]; };
    w.playFinishSound = [this] { ++calls["sound"]; };
    w.flashCore = [this] { ++calls["flash"]; };
    w.stopFlash = [this] { ++calls["stopFlash"]; };
    w.coreForeground = [this] { return coreForeground; };
    w.countdownForeground = [this] { return countdownForeground; };
    w.focusFinish = [this] { ++calls["focusFinish"]; };
    w.snooze = [this](int64_t minutes) { calls["snooze " + std::to_string(minutes)]++; };
  }
  // One tick at `offsetMs` after the start.
  void at(int64_t offsetMs) {
    now = kStart + offsetMs;
    tick(app, w);
  }
  // A day countdown running since the start with `leftMs` remaining at `offsetMs`.
  void runningWith(int64_t leftMs, int64_t offsetMs) {
    core.state.Mode = "day";
    core.state.Started = core.state.Running = true;
    core.state.TotalMs = 86'400'000;
    core.state.StartAt = kStart;
    // The end is the offset plus what is left: runningWith(150, 1000) ends at kStart + 1150. now
    // is not touched, so the next at() decides how much time really remains.
    core.state.EndAt = kStart + offsetMs + leftMs;
  }

  FakeCore core;
  App app;
  HostWindows w;
  bool coreExists = true, coreVisible = true, coreForeground = false, countdownForeground = false;
  // Reading a missing key with [] inserts it as 0, so a check of calls.empty() has to come before
  // such reads.
  std::map<std::string, int> calls;
  int64_t now = kStart;
  // Declared after now and therefore destroyed before it, so the override does not outlive the
  // value it reads.
  ClockOverride clock{[this] { return now; }};
};

TEST_F(Tick, TabChangesClearTheChoiceOnceEachAfterTheFirstSecond) {
  at(0);
  core.tab = "hour";
  at(500);  // within the first second: not watched yet
  EXPECT_TRUE(core.clears.empty());
  at(1000);  // baseline
  EXPECT_TRUE(core.clears.empty());
  EXPECT_EQ(app.lastUITab, "hour");
  core.tab = "day";
  at(1100);
  at(1200);
  EXPECT_EQ(core.clears, std::vector<std::string>{"day"});
  core.tab = "settings";
  at(1300);
  // The move to settings added no clear. From here the tab cannot be read, so precise goes
  // unnoticed until the read works again at 1500.
  core.tabReadable = false;
  core.tab = "precise";
  at(1400);
  EXPECT_EQ(core.clears, std::vector<std::string>{"day"});
  core.tabReadable = true;
  at(1500);
  EXPECT_EQ(core.clears, (std::vector<std::string>{"day", "precise"}));
}

// Only a tab the user chose clears the timing choices: not one that came with the record the core
// read from its file once another program let it go (while it replaces them, or since the last
// look), and never one of a started countdown, whatever changed it.
TEST_F(Tick, ATabChangeClearsOnlyAsTheUsersChoiceOfANewMode) {
  const struct {
    const char* name;
    uint8_t readsAtChange;  // the core's count of file reads when the tab is seen changed
    bool started;           // the snapshot of that tick shows a started countdown
    bool clears;
  } cases[] = {
      {"the user's choice", 0, false, true},
      {"the file's record, being replaced", 1, false, false},
      {"the file's record, replaced", 2, false, false},
      {"a started countdown's", 0, true, false},
      {"a started countdown's from the file", 2, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core = FakeCore{};
    app = newApp(core, AddonConfig{}, kStart);
    at(1000);  // baseline: day, no file read yet
    core.tab = "hour";
    // An odd count means a record is being replaced, an even one that it is in place. Either 1 or
    // 2, against the 0 of the baseline, marks the tab change as the file's.
    core.file.reads = c.readsAtChange;
    if (c.started) runningWith(kHourMs, 1100);
    at(1100);
    EXPECT_EQ(core.clears.size(), c.clears ? 1u : 0u);
    // The tab is remembered even when nothing was cleared, or the same change would count as new
    // in the next tick.
    EXPECT_EQ(app.lastUITab, "hour");
    // The next change the user makes is theirs again, once nothing is started and the count rests.
    core.state = CoreState{};
    core.file.reads = c.readsAtChange % 2 ? c.readsAtChange + 1 : c.readsAtChange;
    // Takes in the settled count, where 1 has become 2. Without this tick the move to precise
    // would arrive together with that step and be put down to the file.
    at(1200);
    core.clears.clear();
    core.tab = "precise";
    at(1300);
    EXPECT_EQ(core.clears, std::vector<std::string>{"precise"});
  }
}

TEST_F(Tick, CoreWindowIsRevealedAtStartAndAgainWhileTheGuardLasts) {
  at(0);
  // coreVisible was true already, so the first tick reveals the window without regard to that.
  EXPECT_EQ(calls["reveal"], 1);
  coreVisible = false;
  at(100);
  EXPECT_EQ(calls["reveal"], 2);
  coreVisible = false;
  core.state.CloseToTray = true;
  at(200);
  EXPECT_EQ(calls["reveal"], 2) << "a tray setting means the core hid itself on purpose";
  core.state.CloseToTray = false;
  // The window is still hidden and the tray setting is off, so the end of the guard is what holds
  // the reveal back.
  at(1500);
  EXPECT_EQ(calls["reveal"], 2) << "the guard is over";
}

TEST_F(Tick, CompactRequestGoesFirstAndThePlannerWaitsForTheWidgetToClose) {
  // enterCompact sets compact.mode within this tick, so the planner already finds the widget open,
  // and its request is left pending instead of being used up.
  core.compactRequests = core.plannerRequests = 1;
  at(0);
  EXPECT_EQ(calls["compact"], 1);
  EXPECT_EQ(calls["planner"], 0);
  at(100);
  EXPECT_EQ(calls["planner"], 0);
  EXPECT_EQ(core.plannerRequests, 1) << "still pending";
  app.compact.mode = false;
  at(200);
  EXPECT_EQ(calls["planner"], 1);
  EXPECT_EQ(core.plannerRequests, 0);
}

TEST_F(Tick, ACompactRequestWhileTheWidgetIsShownBringsItForwardAtOnce) {
  app.compact.mode = true;
  core.compactRequests = 1;
  at(0);
  EXPECT_EQ(calls["compact"], 1);
  EXPECT_EQ(core.compactRequests, 0) << "left raised, to be replayed when the widget closes";
  app.compact.mode = false;
  at(100);
  EXPECT_EQ(calls["compact"], 1) << "replayed after the widget closed";
}

TEST_F(Tick, WidgetRepaintsExactlyWhenTheSecondOrTheSnapshotChanges) {
  // The seconds shown are rounded down: 10'500 and 10'000 ms left both show 10, and the 9'900 left
  // at offset 600 show 9.
  runningWith(10'500, 0);
  app.compact.mode = true;
  at(0);
  EXPECT_EQ(calls["repaint"], 1);
  at(100);
  at(500);
  EXPECT_EQ(calls["repaint"], 1) << "10.5 s to 10.0 s left is one displayed second";
  EXPECT_EQ(calls["repaint time"], 0) << "the first paint is whole";
  at(600);
  EXPECT_EQ(calls["repaint"], 2);
  EXPECT_EQ(calls["repaint time"], 1) << "only the second moved on";
  core.state.Theme = 3;
  at(700);
  EXPECT_EQ(calls["repaint"], 3);
  EXPECT_EQ(calls["repaint time"], 1) << "a new snapshot repaints whole";
  at(800);
  EXPECT_EQ(calls["repaint"], 3);
}

TEST_F(Tick, FinishIsShownOncePerCountdownAndPlacedEveryTickWhileVisible) {
  // The 150 ms run out between the ticks at 100 and 200; the tick at 300 meets the same finish and
  // must not show it again.
  runningWith(150, 0);
  at(0);
  at(100);
  EXPECT_EQ(calls["finish"], 0);
  at(200);
  at(300);
  EXPECT_EQ(calls["finish"], 1);
  calls["placeFinish"] = 0;
  core.readable = false;
  at(400);
  EXPECT_EQ(calls["placeFinish"], 1) << "placed even when the core cannot be read";
}

// The card takes the keyboard from the window it covers (the core window, or the widget) when the
// finish finds it in front or it comes forward, not while it stays there (its menu may be open),
// and never from another program.
TEST_F(Tick, TheFinishCardTakesTheKeyboardWhenTheCountdownsWindowComesForward) {
  runningWith(250, 0);
  at(0);
  countdownForeground = true;
  at(100);
  EXPECT_EQ(calls["focusFinish"], 0) << "no finish yet";
  at(300);
  EXPECT_EQ(calls["finish"], 1);
  EXPECT_EQ(calls["focusFinish"], 1) << "the finish found the countdown in front";
  at(400);
  EXPECT_EQ(calls["focusFinish"], 1) << "it stayed in front";
  // A tick has to see the window in the back, since the focus follows the change from back to
  // front, not the state of being in front.
  countdownForeground = false;
  at(500);
  countdownForeground = true;
  at(600);
  EXPECT_EQ(calls["focusFinish"], 2) << "it came forward again";
  countdownForeground = false;
  endFinish(app, w);
  at(700);
  countdownForeground = true;
  at(800);
  EXPECT_EQ(calls["focusFinish"], 2) << "dismissed";
}

TEST_F(Tick, ASnoozeTheCoreAskedForStartsOnce) {
  core.snoozeRequest = 15;
  at(0);
  at(100);
  EXPECT_EQ(calls["snooze 15"], 1);
}

TEST_F(Tick, AFinishIsHeardAndFlashedOnceAndNotForOneFoundFinished) {
  for (const bool sound : {true, false}) {
    calls.clear();
    app = newApp(core, AddonConfig{.FinishSound = sound}, kStart);
    runningWith(150, 0);
    // Nine of these eleven ticks fall after the end at 150, so a sound or flash repeated tick by
    // tick would show in the counts. The flash does not depend on FinishSound.
    for (int64_t t = 0; t <= 1000; t += 100) at(t);
    EXPECT_EQ(calls["sound"], sound ? 1 : 0);
    EXPECT_EQ(calls["flash"], 1);
  }
  // A host started when the countdown had already finished announces nothing.
  calls.clear();
  // Started is still true from the loop above, and the end at 150 lies before this app's start, so
  // the app did not see the finish happen.
  app = newApp(core, AddonConfig{}, kStart + 5000);
  core.state.Running = false;
  for (int64_t t = 5000; t <= 6000; t += 100) at(t);
  EXPECT_EQ(calls["finish"], 0);
  EXPECT_EQ(calls["sound"], 0);
  EXPECT_EQ(calls["flash"], 0);
}

// The finish is over once the countdown moves on, by whatever path: the overlay goes and the
// taskbar button stops flashing, with no reset hint, as nothing is left to reset.
TEST_F(Tick, ANewAppliedOrResetCountdownEndsTheFinishAndItsFlash) {
  struct Case {
    const char* name;
    std::function<void(CoreState&)> moveOn;
    bool ends;
  };
  const Case cases[] = {
      {"still finished", [](CoreState&) {}, false},
      {"paused at zero", [](CoreState& s) { s.PausedRemaining = 0; }, false},
      {"a new one started", [this](CoreState& s) {
         // now is read when moveOn runs, at offset 400, not when the table is built; hence the
         // captured this.
         s.Running = true;
         s.EndAt = now + kHourMs;
       }, true},
      {"a deadline applied, not yet started", [](CoreState& s) {
         s.Started = s.Running = false;
         s.PreviewRemaining = kHourMs;
       }, true},
      {"reset", [](CoreState& s) { s.Started = s.Running = false; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    app = newApp(core, AddonConfig{}, kStart);
    runningWith(150, 0);
    for (int64_t t = 0; t <= 300; t += 100) at(t);
    ASSERT_EQ(calls["finish"], 1);
    ASSERT_EQ(calls["flash"], 1);
    core.state.Running = false;  // the core stops a countdown at zero
    // Lets the app see the stopped countdown first: that change alone must not end the finish.
    at(400);
    c.moveOn(core.state);
    at(500);
    at(600);
    EXPECT_EQ(app.finish.visible, !c.ends);
    EXPECT_EQ(calls["hideFinish"], c.ends ? 1 : 0);
    EXPECT_EQ(calls["stopFlash"], c.ends ? 1 : 0);
    EXPECT_FALSE(app.hint.active);
  }
}

TEST_F(Tick, TheFlashStopsWhenTheFinishIsDismissedOrTheCoreWindowComesForward) {
  runningWith(150, 0);
  for (int64_t t = 0; t <= 300; t += 100) at(t);
  ASSERT_EQ(calls["flash"], 1);
  // Dismissed from the veil: the countdown is still there at zero, so the hint points at reset.
  endFinish(app, w);
  EXPECT_FALSE(app.finish.visible);
  EXPECT_EQ(calls["hideFinish"], 1);
  EXPECT_EQ(calls["stopFlash"], 1);
  EXPECT_EQ(calls["showHint"], 1);
  at(400);
  endFinish(app, w);
  EXPECT_EQ(calls["stopFlash"], 1) << "stopped twice";

  // The next finish, seen in the core window itself: the overlay stays until it is dismissed.
  calls.clear();
  app = newApp(core, AddonConfig{}, kStart);
  runningWith(150, 1000);
  for (int64_t t = 1000; t <= 1300; t += 100) at(t);
  ASSERT_EQ(calls["flash"], 1);
  at(1400);
  EXPECT_EQ(calls["stopFlash"], 0);
  coreForeground = true;
  at(1500);
  at(1600);
  EXPECT_EQ(calls["stopFlash"], 1);
  EXPECT_TRUE(app.finish.visible);
}

TEST_F(Tick, ResetHintGoesWhenTheCountdownIsResetOrChanged) {
  runningWith(0, 0);
  at(0);
  app.hint.active = true;
  app.hint.snapshot = core.state;
  at(100);
  EXPECT_EQ(calls["showHint"], 1);
  EXPECT_EQ(calls["hideHint"], 0);

  struct Case {
    const char* name;
    std::function<void(CoreState&)> change;
    bool hides;
  };
  // The theme is no part of the countdown, so changing it leaves the hint up. One millisecond more
  // on EndAt still lies in the past at offset 200, yet hides it: the hint is held against its
  // snapshot, not just against the time left.
  const Case cases[] = {
      {"nothing", [](CoreState&) {}, false},
      {"theme", [](CoreState& s) { s.Theme = 2; }, false},
      {"reset", [](CoreState& s) { s.Started = s.Running = false; }, true},
      {"other end", [](CoreState& s) { s.EndAt += 1; }, true},
      {"mode", [](CoreState& s) { s.Mode = "hour"; }, true},
      {"days", [](CoreState& s) { s.Days = 7; }, true},
      {"time left", [this](CoreState& s) { s.EndAt = now + 5000; }, true},
  };
  const CoreState armed = core.state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.state = armed;
    c.change(core.state);
    app.hint.active = true;
    app.hint.snapshot = armed;
    calls.clear();
    at(200);
    EXPECT_EQ(calls["hideHint"], c.hides ? 1 : 0);
    EXPECT_EQ(calls["showHint"], c.hides ? 0 : 1);
  }
}

TEST_F(Tick, AFailedReadKeepsTheLastSnapshotAndDoesNothingElse) {
  runningWith(60'000, 0);
  core.compactRequests = 1;
  // Unreadable from the very first tick, so app.state has to keep its default, and the pending
  // compact request must not be served.
  core.readable = false;
  at(0);
  EXPECT_EQ(app.state, CoreState{});
  EXPECT_TRUE(calls.empty());
  core.readable = true;
  at(100);
  const CoreState seen = app.state;
  core.readable = false;
  core.state.Days = 99;
  at(200);
  EXPECT_EQ(app.state, seen);
}

TEST_F(Tick, CoreGoneShutsDown) {
  coreExists = false;
  // Raised to show that a missing core ends the tick before requests are served.
  core.compactRequests = 1;
  at(0);
  EXPECT_EQ(calls["shutdown"], 1);
  EXPECT_EQ(calls["compact"], 0);
}

// Checks of 5 s that fail in a row end at 20 s of silence; an answer starts the count again; a
// check another start asked for decides at once.
TEST(SilenceWatch, AStuckCoreIsOneSilentForTwentySecondsOrAtTheCheckAnotherStartAsked) {
  // One check of the core: sentMs is when it was sent, overMs when the answer came or the wait
  // ended.
  struct Check {
    bool answered, asked;
    int64_t sentMs, overMs;
    bool stuck;
  };
  // Silence counts from the sending of the first unanswered check: 19'999 - 0 falls just short of
  // 20 s, and 20'000 - 0 reaches it. After the answer at 12'000 it starts anew at 13'000, so
  // 24'000 is 11 s in and 33'000 is 20 s. A check another start asked for needs a single failure,
  // here at 5 s, but an answer still clears the core.
  const struct {
    const char* name;
    std::vector<Check> checks;
  } cases[] = {
      {"answering", {{true, false, 0, 10, false}, {true, true, 1000, 1010, false}}},
      {"silent for 20 s", {{false, false, 0, 5000, false}, {false, false, 6000, 11000, false},
                           {false, false, 12000, 17000, false}, {false, false, 18000, 19999, false},
                           {false, false, 20000, 20000, true}}},
      {"an answer between", {{false, false, 0, 5000, false}, {false, false, 6000, 11000, false},
                             {true, false, 12000, 12010, false}, {false, false, 13000, 18000, false},
                             {false, false, 19000, 24000, false}, {false, false, 25000, 33000, true}}},
      {"asked by another start", {{false, true, 0, 5000, true}}},
      {"asked, but answering", {{true, true, 0, 10, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One watch per row: it carries the start of the silence from check to check, so the checks
    // must run in order.
    SilenceWatch watch;
    for (size_t i = 0; i < c.checks.size(); ++i) {
      const Check& k = c.checks[i];
      EXPECT_EQ(watch.stuck(k.answered, k.asked, k.sentMs, k.overMs), k.stuck) << "check " << i;
    }
  }
}

TEST(WorkArea, WindowIsKeptTwelvePixelsInsideAndShrunkToFit) {
  struct Case {
    const char* name;
    Rect window, work;
    std::optional<Rect> fitted;
    int32_t dpi = 96;
  };
  // The margin is 12 pixels at 96 dpi and scales: 12 * 144 / 96 = 18. Too tall: 728 - 24 leaves
  // 704, so the window spans 12 to 716. Off the right edge: the width of 400 is kept and the right
  // side goes to 1366 - 12 = 1354, which puts the left at 954. Below 664 pixels, or 664 * 1.5 =
  // 996 at 144 dpi, the window is left alone; at exactly 664 it becomes 664 - 24 = 640 wide.
  const Case cases[] = {
      {"too tall", {103, 0, 1263, 900}, {0, 0, 1366, 728}, Rect{103, 12, 1263, 716}},
      {"already inside", {100, 100, 1260, 700}, {0, 0, 1366, 728}, std::nullopt},
      {"off the right edge", {1000, 100, 1400, 400}, {0, 0, 1366, 728}, Rect{954, 100, 1354, 400}},
      {"work area narrower than 664", {0, 0, 500, 500}, {0, 0, 663, 1000}, std::nullopt},
      {"work area of exactly 664", {0, 0, 900, 500}, {0, 0, 664, 1000}, Rect{12, 12, 652, 512}},
      {"empty window", {10, 10, 10, 300}, {0, 0, 1366, 728}, std::nullopt},
      {"second monitor", {1800, -20, 2500, 500}, {1920, 0, 3840, 1040}, Rect{1932, 12, 2632, 532}},
      {"150 %: an 18-pixel margin", {1000, 0, 1800, 1200}, {0, 0, 1707, 1067}, Rect{889, 18, 1689, 1049}, 144},
      {"150 %: narrower than 996", {0, 0, 900, 500}, {0, 0, 995, 1000}, std::nullopt, 144},
      {"150 %: exactly 996", {0, 0, 1200, 500}, {0, 0, 996, 1000}, Rect{18, 18, 978, 518}, 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fitToWorkArea(c.window, c.work, c.dpi), c.fitted);
  }
}

}  // namespace
}  // namespace qv::host
