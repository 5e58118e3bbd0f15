/*
 * Calls timerTick() under a clock the tests move by hand and checks what each tick does to the
 * countdown, the repaint requests, the tray balloons, the queued saves and the keep-awake request.
 * A test fills the global state through running(), advances `now` with tickAt(), then reads the
 * results from `st`, `repaints`, the fake window `win` and takeSaved(). Because takeSaved()
 * empties the save queue, tests call it before the tick under test so that a later snapshot can
 * only come from that tick. Two tests go further and use a real save worker and a real file on
 * disk.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "core/model/countdown.h"
#include "core/model/titles.h"
#include "core/screens/screens.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::repaints;
using test::UiTest;

constexpr int64_t kMinuteMs = 60'000;
// Five ticks make one second, so a displayed second changes on one tick in five.
constexpr int64_t kTickMs = 200;

class TickerTest : public UiTest {
 protected:
  // A running hour-mode countdown with `left` ms to go.
  void running(int64_t hours, int64_t left, int64_t level) {
    st.Mode = modeText(kModeHour);
    st.Hours = hours;
    st.TotalMs = hours * kHourMs;
    st.Started = st.Running = true;
    // The start is set back by the time already spent: running(2, kHourMs, 1) gives a total of two
    // hours, a start one hour ago and an end one hour ahead.
    st.StartAt = now - (st.TotalMs - left);
    st.EndAt = now + left;
    st.PausedRemaining = st.TotalMs;
    st.Reminder = level;
    // Arms the early reminder again, so one test can run several cases in a row.
    st.ReminderSent = false;
  }
  // `now` has to move first, since timerTick() reads the time through the fixture's clock
  // override.
  void tickAt(int64_t t) {
    now = t;
    timerTick();
  }
};

TEST_F(TickerTest, FirstTickSetsTheClockAndRepaintsOnlyWhenShown) {
  st.ShowClock = false;
  timerTick();
  EXPECT_EQ(currentClock, "2026-01-10 10:15:42");
  EXPECT_EQ(repaints, 0);
  st.ShowClock = true;
  tickAt(now + kTickMs);  // same second
  EXPECT_EQ(repaints, 0);
  tickAt(now + kTickMs);
  EXPECT_EQ(currentClock, "2026-01-10 10:15:43");
  EXPECT_EQ(repaints, 1);
}

TEST_F(TickerTest, IdleWithoutClockRepaintsNothingOverAMinute) {
  st.ShowClock = false;
  // 300 ticks of 200 ms cover 60 s, so the clock's second changes 60 times without being shown.
  for (int i = 0; i < 300; ++i) tickAt(now + kTickMs);
  EXPECT_EQ(repaints, 0);
  EXPECT_FALSE(takeSaved());
}

TEST_F(TickerTest, RunningRepaintsOncePerDisplayedSecond) {
  // A minute of 200 ms ticks, the end half a second off the clock's second: every tick at which
  // the shown countdown second or the shown clock changes asks for a repaint, and no other tick
  // does (the requests of one tick fold into one paint of the window).
  for (const bool clock : {false, true}) {
    st.ShowClock = clock;
    running(1, 10 * kMinuteMs + 500, 0);
    // Forgets the seconds shown in the previous pass, so the first tick of each pass counts as a
    // change.
    lastClockSec = lastVisibleSec = -1;
    int paintedTicks = 0, changes = 0;
    std::string shownClock;
    int64_t shownSecond = -1;
    for (int i = 0; i < 300; ++i) {
      const int before = repaints;
      tickAt(now + kTickMs);
      paintedTicks += repaints > before ? 1 : 0;
      // A tick on which both values change still counts once, matching paintedTicks, which also
      // counts ticks and not requests.
      changes += remainingSeconds() != shownSecond || (clock && currentClock != shownClock) ? 1 : 0;
      shownSecond = remainingSeconds();
      shownClock = currentClock;
      ASSERT_EQ(paintedTicks, changes) << "clock " << clock << ", tick " << i;
    }
    // The first tick is one change and the countdown's second then changes 60 times, giving 61.
    // The clock adds 60 more on other ticks: it changes on ticks 2, 7, 12 and so on, the countdown
    // on ticks 3, 8, 13 and so on, giving 121.
    EXPECT_EQ(changes, clock ? 121 : 61);
  }
  EXPECT_TRUE(win.balloons.empty());
}

TEST_F(TickerTest, ASecondRepaintsOnlyTheRectanglesItChanges) {
  // Each tick crosses the clock's second and the countdown's displayed second at once.
  struct Case {
    bool wide, settings, clock;
  };
  for (const Case k : {Case{false, false, true}, Case{true, false, true}, Case{false, false, false},
                       Case{false, true, true}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "wide " << k.wide << ", settings " << k.settings << ", clock " << k.clock);
    fullscreen = k.wide;
    settingsOpen = k.settings;
    st.ShowClock = k.clock;
    running(1, 10 * kMinuteMs, 0);
    // Brings the remembered seconds up to date, so the tick measured below differs from this one
    // by exactly one second.
    timerTick();
    win.repaintedAreas.clear();
    const int before = repaints;
    tickAt(now + 1000);

    std::vector<Rect> expected;
    if (k.clock) expected.push_back(clockLineRect(k.wide));
    const std::vector<Rect> panel = countdownSecondRects(k.wide);
    expected.insert(expected.end(), panel.begin(), panel.end());
    // With the settings open there is no countdown panel to refresh. The last case also hides the
    // clock, so it expects no repaint at all.
    EXPECT_EQ(panel.empty(), k.settings);
    EXPECT_EQ(win.repaintedAreas, expected);
    // The fake repaintArea also raises `repaints`, so equal counts mean that every request named
    // an area.
    EXPECT_EQ(repaints - before, int(expected.size()));  // no repaint of the whole window
  }
  // The end of the run changes the pill and the footer: the whole window.
  win.repaintedAreas.clear();
  const int before = repaints;
  tickAt(st.EndAt);
  EXPECT_EQ(runState(), RunState::Finished);
  // More requests than recorded areas means that at least one came through the whole-window
  // repaint.
  EXPECT_GT(repaints - before, int(win.repaintedAreas.size()));
}

// Level 1 reminds within an hour of the end and level 2 within a day, both limits included:
// exactly kHourMs left fires, kHourMs + 1 does not. Levels 0 and 3 give no early reminder even
// with a minute left.
TEST_F(TickerTest, EarlyReminderThresholdsByLevel) {
  const std::string hourLead = "距离目标还有不到 1 小时 · ";
  const std::string dayLead = "距离目标还有不到 1 天 · ";
  struct Case {
    int64_t level, hours, left;
    bool fires;
    std::string lead;
  } cases[] = {
      {1, 1, 30 * kMinuteMs, true, hourLead},  {1, 2, kHourMs, true, hourLead},
      {1, 2, kHourMs + 1, false, ""},          {2, 24, kDayMs, true, dayLead},
      {2, 24, kDayMs - 1, true, dayLead},      {3, 1, kMinuteMs, false, ""},
      {0, 1, kMinuteMs, false, ""},
  };
  for (const auto& c : cases) {
    win.balloons.clear();
    running(c.hours, c.left, c.level);
    takeSaved();
    timerTick();
    ASSERT_EQ(win.balloons.size(), c.fires ? 1u : 0u) << c.level << " " << c.left;
    EXPECT_EQ(st.ReminderSent, c.fires);
    const auto saved = takeSaved();
    EXPECT_EQ(saved.has_value(), c.fires);
    if (!c.fires) continue;
    // The sent mark is part of the saved snapshot, not only of the state in memory.
    EXPECT_TRUE(saved->ReminderSent);
    EXPECT_EQ(win.balloons[0].first, "倒计时提醒");
    EXPECT_EQ(win.balloons[0].second, c.lead + autoTitle());
    timerTick();  // at most once between two starts
    EXPECT_EQ(win.balloons.size(), 1u);
  }
}

// The run starts five days from its end, so the limit is crossed while running and not already met
// at the start, as it is in the table above.
TEST_F(TickerTest, DayLevelFiresAtTheFirstTickWithinOneDay) {
  running(120, 5 * kDayMs, 2);
  const int64_t end = st.EndAt;
  tickAt(end - kDayMs - 1);
  EXPECT_TRUE(win.balloons.empty());
  tickAt(end - kDayMs);
  EXPECT_EQ(win.balloons.size(), 1u);
}

// Five hours left lies outside the one-hour limit of level 1 but inside the one-day limit of level
// 2, so the balloon shows that the new level is the one applied.
TEST_F(TickerTest, RaisingTheLevelWhileRunningRemindsOnTheNextTick) {
  running(10, 5 * kHourMs, 0);
  timerTick();
  EXPECT_TRUE(win.balloons.empty());
  toggleReminder();
  toggleReminder();  // 0 -> 1 -> 2
  EXPECT_EQ(st.Reminder, 2);
  tickAt(now + kTickMs);
  EXPECT_EQ(win.balloons.size(), 1u);
}

TEST_F(TickerTest, FinishOnceWithTheEndNoticeUnlessLevelZero) {
  for (const int64_t level : {3, 0}) {
    win.balloons.clear();
    running(1, 500, level);
    // The host's finish card may take the keyboard from this window, once per finish.
    int allowed = 0;
    // Set anew in each pass because the lambda refers to that pass's own `allowed`.
    seam().allowHostForeground = [&allowed] { ++allowed; };
    timerTick();
    EXPECT_TRUE(st.Running);
    EXPECT_EQ(allowed, 0);
    takeSaved();
    const int r = repaints;
    // Lands exactly on EndAt: zero milliseconds left already counts as finished.
    tickAt(now + 500);
    EXPECT_EQ(runState(), RunState::Finished) << level;
    EXPECT_EQ(st.PausedRemaining, 0);
    EXPECT_EQ(keepAwakeFlags(), kEsContinuous);
    const auto saved = takeSaved();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->Running);
    EXPECT_GT(repaints, r);
    if (level == 0) {
      EXPECT_TRUE(win.balloons.empty());
    } else {
      ASSERT_EQ(win.balloons.size(), 1u);
      EXPECT_EQ(win.balloons[0], (std::pair<std::string, std::string>{"倒计时结束", autoTitle()}));
    }
    const size_t notices = win.balloons.size();
    for (int i = 0; i < 10; ++i) tickAt(now + kTickMs);
    EXPECT_EQ(win.balloons.size(), notices);
    // The foreground request is made at level 0 too, where no balloon appears.
    EXPECT_EQ(allowed, 1);
    EXPECT_FALSE(takeSaved());
  }
}

TEST_F(TickerTest, RunThatEndedWhileClosedFinishesOnTheFirstTickWithoutEarlyReminder) {
  running(2, 0, 1);
  // Level 1 would remind with an hour or less to go, but an end already passed leads straight to
  // the end notice and ReminderSent stays false.
  st.EndAt = now - 3 * kHourMs;
  timerTick();
  EXPECT_EQ(runState(), RunState::Finished);
  ASSERT_EQ(win.balloons.size(), 1u);
  EXPECT_EQ(win.balloons[0].first, "倒计时结束");
  EXPECT_FALSE(st.ReminderSent);
}

TEST_F(TickerTest, ACountdownRunningAtStartKeepsTheSystemAwakeFromTheFirstTick) {
  const struct {
    const char* name;
    bool keepAwake, running;
    uint32_t flags;
  } cases[] = {
      {"keep-awake on, running", true, true, kEsContinuous | kEsSystemRequired},
      {"keep-awake on, paused", true, false, kEsContinuous},
      {"keep-awake off, running", false, true, kEsContinuous},
  };
  for (const auto& c : cases) {
    // As the program starts: the record read, nothing asked of the system yet.
    running(5, 4 * kHourMs, 0);
    st.Running = c.running;
    st.KeepAwake = c.keepAwake;
    // With no earlier request remembered, the first tick must ask in every case, even when the
    // flags are only kEsContinuous. The second tick finds the same flags and stays silent.
    keepAwakeAsked.reset();
    std::vector<uint32_t> asked;
    seam().setExecutionState = [&asked](uint32_t flags) { asked.push_back(flags); };
    timerTick();
    EXPECT_EQ(asked, std::vector<uint32_t>{c.flags}) << c.name;
    tickAt(now + kTickMs);
    EXPECT_EQ(asked.size(), 1u) << c.name << ": asked again without a change";
  }
}

TEST_F(TickerTest, PausedRunIsNeverFinished) {
  running(1, 10 * kMinuteMs, 3);
  pauseCountdown();
  takeSaved();
  // Two hours later is well past the end the run had before the pause, so a tick that compared the
  // time with that end alone would finish it.
  tickAt(now + 2 * kHourMs);
  EXPECT_EQ(runState(), RunState::Paused);
  EXPECT_TRUE(win.balloons.empty());
  EXPECT_FALSE(takeSaved());
}

TEST_F(TickerTest, OneNoticeWhenSavingFailsAndOneWhenItWorksAgain) {
  // Static so that the lambda without captures can read it, and atomic because the test changes it
  // while the save worker may be running.
  static std::atomic<bool> broken;
  broken = true;
  const std::string path = std::exchange(configPath, "C:\\Users\\u\\AppData\\Roaming\\QuorvellFinal\\countdown.json");
  startSaveWorker([](const State&) { return broken ? Status(fail("disk full")) : Status{}; });
  // Saving happens apart from the ticks, so this polls for up to about a second until the failure
  // flag has the wanted value. On a timeout it just returns and the balloon checks below report
  // the problem.
  const auto settle = [](bool failing) {
    for (int i = 0; i < 100 && savesFailing() != failing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  saveState();
  settle(true);
  for (int i = 0; i < 5; ++i) tickAt(now + kTickMs);
  ASSERT_EQ(win.balloons.size(), 1u);
  EXPECT_EQ(win.balloons[0].first, "无法保存");
  EXPECT_EQ(win.balloons[0].second, "更改暂时无法保存到 " + configPath + "，稍后会自动重试");

  broken = false;
  saveState();
  settle(false);
  for (int i = 0; i < 5; ++i) tickAt(now + kTickMs);
  ASSERT_EQ(win.balloons.size(), 2u);
  EXPECT_EQ(win.balloons[1].first, "已恢复保存");
  EXPECT_EQ(win.balloons[1].second, "更改已保存到 " + configPath);
  // The worker stops before the path is put back, so it is not running while configPath changes.
  stopSaveWorker();
  configPath = path;
}

// A countdown.json that was held at start: the user is told once, and the first tick that reads it
// takes its countdown, shows it and says so; later ticks say nothing more.
TEST_F(TickerTest, AHeldFileIsToldOnceAndItsCountdownTakenWhenItReads) {
  const std::string path = configPath;
  // The process id keeps test processes running side by side out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qv_held_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  configPath = (folder / "countdown.json").string();
  // The temporary stream closes the file at the end of this statement, before the first tick can
  // read it.
  std::ofstream(configPath) << R"({"mode":"day","days":3,"theme":4,"settings_version":2})";
  configHeld = true;
  const int before = win.topMostApplied;
  for (int i = 0; i < 3; ++i) tickAt(now + kTickMs);
  EXPECT_FALSE(configHeld);
  EXPECT_EQ(st.Days, 3);
  EXPECT_EQ(st.Theme, 4);
  EXPECT_EQ(dayDraft, 3);
  // One call over three ticks shows that the file was taken once and not loaded again on later
  // ticks.
  EXPECT_EQ(win.topMostApplied, before + 1);
  ASSERT_EQ(win.balloons.size(), 2u);
  EXPECT_EQ(win.balloons[0].first, "暂时无法读取倒计时");
  // rfind with position 0 can only match at the start, so this checks the beginning of the text
  // and leaves the rest open.
  EXPECT_EQ(win.balloons[0].second.rfind(configPath + " 正被其他程序占用。", 0), 0u) << win.balloons[0].second;
  EXPECT_EQ(win.balloons[1].first, "已读取倒计时");
  EXPECT_EQ(win.balloons[1].second, "已从 " + configPath + " 读取倒计时");
  std::filesystem::remove_all(folder);
  configPath = path;
}

}  // namespace
}  // namespace qv
