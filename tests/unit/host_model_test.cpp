/*
 * Checks the functions behind the countdown's display and the detector that reports its end. Most
 * tests walk a table: each row fills a CoreState, calls a function with explicit values and
 * compares the answer, so the current time plays no part. Wall-clock expectations go through
 * localMs, which needs the test zone. The finish detector carries state from call to call, so its
 * cases are sequences of ticks fed in order to one detector.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "host/model/countdown_view.h"
#include "host/model/finish_detector.h"
#include "host/model/palette.h"

namespace qv::host {
namespace {

// Local time of the test zone (TZ=Europe/Berlin) as Unix ms.
int64_t localMs(int y, int mo, int d, int h, int mi, int s) { return *fromLocal(LocalTime{y, mo, d, h, mi, s}); }

// Sets EndAt and leaves PreciseTarget at its default, so a "precise" state built here has no
// target until the test assigns one.
CoreState running(std::string_view mode, int64_t endAt) {
  CoreState s;
  s.Mode = mode;
  s.Started = s.Running = true;
  s.EndAt = endAt;
  return s;
}

// 90'061'000 ms is 86'400'000 + 3'600'000 + 60'000 + 1'000, one of each unit. Part seconds are cut
// off, negative input becomes zero, and days do not wrap.
TEST(HostModel, SplitRemaining) {
  const struct {
    int64_t ms;
    TimeUnits want;
  } cases[] = {
      {90'061'000, {1, 1, 1, 1}},
      {-5, {0, 0, 0, 0}},
      {999, {0, 0, 0, 0}},
      {86'399'999, {0, 23, 59, 59}},
      {10'000LL * 86'400'000 + 59'000, {10'000, 0, 0, 59}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitRemaining(c.ms), c.want) << c.ms;
}

// The value is the elapsed share, 1 - remaining / total: 1 - 250 / 1000 = 0.75. A total of zero or
// less gives 0 instead of a division, and a remaining time above the total gives 0 instead of a
// negative share.
TEST(HostModel, ProgressValue) {
  const struct {
    int64_t total, remaining;
    double want;
  } cases[] = {
      {0, 0, 0}, {-10, 5, 0}, {1000, 1500, 0}, {1000, 0, 1}, {1000, 250, 0.75},
  };
  for (const auto& c : cases) {
    CoreState s;
    s.TotalMs = c.total;
    EXPECT_DOUBLE_EQ(progressValue(c.remaining, s), c.want) << c.total << " " << c.remaining;
  }
}

// The paused row's end is already 50 ms past, so 4000 proves that the stored remainder counts and
// not the clock. The precise row has its end at +100 and its target at +900, so 900 proves which
// of the two is used.
TEST(HostModel, RemainingMs) {
  constexpr int64_t kNow = 1'000'000;
  CoreState idle;
  idle.PreviewRemaining = 7200;
  CoreState paused = running("day", kNow - 50);
  paused.Running = false;
  paused.PausedRemaining = 4000;
  CoreState precise = running("precise", kNow + 100);
  precise.PreciseTarget = kNow + 900;
  const struct {
    const char* name;
    CoreState s;
    int64_t want;
  } cases[] = {
      {"idle shows the preview", idle, 7200},
      {"paused ignores the clock", paused, 4000},
      {"running", running("hour", kNow + 3000), 3000},
      {"running past its end", running("day", kNow - 1), 0},
      {"precise uses its target", precise, 900},
      {"precise without a target uses the end", running("precise", kNow + 100), 100},
  };
  for (const auto& c : cases) EXPECT_EQ(remainingMs(c.s, kNow), c.want) << c.name;
}

// Plain subtraction would overflow int64_t in these rows, which is undefined behaviour: kMax -
// (-1'000'000) exceeds the maximum. The result has to stop at kMax or at 0.
TEST(HostModel, RemainingMsClampsTornOrHostileValues) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
  CoreState target = running("precise", 0);
  target.PreciseTarget = kMax;
  const struct {
    const char* name;
    CoreState s;
    int64_t now, want;
  } cases[] = {
      {"an end long past", running("day", kMin), 1'000'000, 0},
      {"an end far ahead of a clock before the epoch", running("day", kMax), -1'000'000, kMax},
      {"a target far ahead", target, kMin, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(remainingMs(c.s, c.now), c.want) << c.name;
}

TEST(HostModel, MixColorRoundsHalvesAwayFromZero) {
  const struct {
    Color a, b;
    double t;
    Color want;
  } cases[] = {
      {0x000000, 0xFFFFFF, 0.5, 0x808080},   // 127.5 rounds up
      {0x000000, 0xFFFFFF, 2, 0xFFFFFF},     // t clamped to 1
      {0x123456, 0xFFFFFF, -1, 0x123456},    // t clamped to 0
      {0x000000, 0x020202, 0.25, 0x010101},  // 0.5 each; truncation would give 0
      {0x0000FF, 0xFF0000, 0.5, 0x800080},   // channels stay in place
      {0xFF000000, 0x00000000, 0, 0},        // the top byte is dropped
  };
  for (const auto& c : cases) EXPECT_EQ(mixColor(c.a, c.b, c.t), c.want) << std::hex << c.a << " " << c.b;
}

// Themes 0 to 3 bring their own colours; the other numbers tried here take the custom accent and
// hint, where 0 means unset. The two fall back separately: the last row keeps its custom accent
// but gets theme 1's hint.
TEST(HostModel, PaletteAccentsByTheme) {
  const struct {
    int64_t theme;
    Color customAccent, customHint;
    Color bg, accent, accentSoft, hint;
  } cases[] = {
      {0, 0, 0, 0xFBF6F2, 0xE05B5E, 0xFFE8E7, 0x693FCB},
      {1, 0, 0, 0x1D1005, 0xE86C66, 0x5D2C25, 0xFF999A},
      {2, 0, 0, 0x1D1005, 0xADBA2F, 0x464511, 0xD1E058},
      {3, 0, 0, 0x1D1005, 0x8054DD, 0x371F4F, 0xA984FF},
      // Unset custom colours fall back; the soft accent is the rounded blend (G 77.9 -> 78).
      {7, 0, 0, 0x1D1005, 0xE86C66, 0xA44E45, 0xFF999A},
      {4, 0x0000FF, 0x00FF00, 0x1D1005, 0x0000FF, 0x0E08A9, 0x00FF00},
      {-1, 0x0000FF, 0, 0x1D1005, 0x0000FF, 0x0E08A9, 0xFF999A},
  };
  for (const auto& c : cases) {
    CoreState s;
    s.Theme = c.theme;
    s.CustomAccent = c.customAccent;
    s.CustomHint = c.customHint;
    const Palette p = paletteFor(s);
    EXPECT_EQ(p.bg, c.bg) << c.theme;
    EXPECT_EQ(p.accent, c.accent) << c.theme;
    EXPECT_EQ(p.accentSoft, c.accentSoft) << c.theme;
    EXPECT_EQ(p.hint, c.hint) << c.theme;
  }
}

// Copying the three accent roles across makes the final comparison cover the rest of the palette,
// so any other role that differs between the two themes fails here.
TEST(HostModel, DarkBaseRolesAreSharedByEveryDarkTheme) {
  CoreState one, custom;
  one.Theme = 1;
  custom.Theme = 9;
  Palette a = paletteFor(one), b = paletteFor(custom);
  EXPECT_EQ(a.muted2, 0xAA8B70u);
  EXPECT_EQ(a.footer, 0x2B1908u);
  a.accent = b.accent, a.accentSoft = b.accentSoft, a.hint = b.hint;
  EXPECT_EQ(a, b);
}

// Each mode reads its own field: "hour" with 3 days but 0 hours counts as unset, and an unknown or
// empty mode ignores all three.
TEST(HostModel, TitlesAndPlanTexts) {
  const int64_t target = localMs(2026, 3, 5, 7, 8, 9);
  const struct {
    std::string_view mode;
    int64_t days, hours, preciseTarget;
    const char* title;
    const char* plan;
  } cases[] = {
      {"day", 30, 0, 0, "30天倒计时", "30天计划"},
      {"day", 0, 5, 0, "请选择倒计时时长", "未设置"},
      {"hour", 0, 12, 0, "12小时倒计时", "12小时计划"},
      {"hour", 3, 0, 0, "请选择倒计时时长", "未设置"},
      {"precise", 0, 0, 0, "精确时间倒计时 · 请设置截止时间", "未设置"},
      {"precise", 0, 0, target, "2026-03-05 07:08:09 倒计时", "精确截止时间"},
      {"none", 4, 4, target, "请选择倒计时时长", "未设置"},
      {"", 4, 4, 0, "请选择倒计时时长", "未设置"},
  };
  for (const auto& c : cases) {
    CoreState s;
    s.Mode = c.mode;
    s.Days = c.days;
    s.Hours = c.hours;
    s.PreciseTarget = c.preciseTarget;
    EXPECT_EQ(goalTitle(s), c.title) << c.mode;
    EXPECT_EQ(planText(s), c.plan) << c.mode;
  }
}

TEST(HostModel, PreciseTitleShowsTheTargetNotTheRemainingTime) {
  CoreState s = running("precise", 0);
  s.PreciseTarget = localMs(2026, 12, 31, 23, 59, 0);
  EXPECT_EQ(goalTitle(s), "2026-12-31 23:59:00 倒计时");
}

// Zero and negative instants give a dash. Seconds are dropped, not rounded: 07:08:59 stays 07:08.
TEST(HostModel, ShortTime) {
  EXPECT_EQ(shortTime(0), "—");
  EXPECT_EQ(shortTime(-1), "—");
  EXPECT_EQ(shortTime(localMs(2026, 3, 5, 7, 8, 59)), "03-05 07:08");
  EXPECT_EQ(shortTime(localMs(2025, 11, 20, 23, 4, 0)), "11-20 23:04");
}

// ---- Finish edge ----

struct Tick {
  bool started, running;
  int64_t remaining;
  bool fires;
};

// Takes the detector by value so the table's start state is untouched, then keeps that copy for
// the whole run, as each answer depends on earlier ticks. Prev must follow the remaining time on
// every tick, fired or not.
void runTicks(const char* name, FinishDetector d, const std::vector<Tick>& ticks) {
  for (size_t i = 0; i < ticks.size(); ++i) {
    CoreState s;
    s.Started = ticks[i].started;
    s.Running = ticks[i].running;
    EXPECT_EQ(d.Update(ticks[i].remaining, s), ticks[i].fires) << name << ", tick " << i;
    EXPECT_EQ(d.Prev, ticks[i].remaining) << name << ", tick " << i;
  }
}

// Running with time left arms the detector, and the step to 0 fires once. A pause keeps it armed,
// while a stopped countdown with time left disarms it, so a later 0 stays silent. If the previous
// remaining time was already 0, an armed detector waits until the countdown is no longer active.
TEST(HostModel, FinishDetector) {
  const struct {
    const char* name;
    FinishDetector start;
    std::vector<Tick> ticks;
  } cases[] = {
      {"fires once at zero, again after a reset and a new start",
       {},
       {{true, true, 3000, false},
        {true, true, 1000, false},
        {true, true, 0, true},
        {true, true, 0, false},
        {false, false, 0, false},
        {false, false, 5000, false},
        {true, true, 5000, false},
        {true, true, 0, true}}},
      {"a paused countdown with time left stays armed",
       {},
       {{true, true, 5000, false},
        {true, false, 4000, false},
        {true, false, 4000, false},
        {true, true, 1000, false},
        {true, true, 0, true}}},
      {"found stopped at zero while armed, previous remaining already 0",
       {.Armed = true, .Shown = false, .Prev = 0},
       {{false, false, 0, true}, {false, false, 0, false}}},
      {"still active at zero with previous remaining 0 waits",
       {.Armed = true, .Shown = false, .Prev = 0},
       {{true, true, 0, false}}},
      {"first seen at zero is never reported",
       {},
       {{true, true, 0, false}, {true, true, 0, false}, {false, false, 0, false}}},
      {"an inactive countdown with time left disarms",
       {},
       {{true, true, 2000, false}, {false, false, 2000, false}, {false, false, 0, false}}},
  };
  for (const auto& c : cases) runTicks(c.name, c.start, c.ticks);
}

}  // namespace
}  // namespace qv::host
