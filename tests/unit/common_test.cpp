/*
 * Checks the common helpers by their visible results: error wrapping, UTF conversion, local time,
 * countdown wording, file identity, the rule for ending a stuck core, and the clock. Most tests
 * are tables whose rows pair an input with the wanted output, and the loop below names the failing
 * row. The tests share no state of their own, but two change something process-wide for a limited
 * scope: the time zone, which a fixture puts back, and the clock, which an override object puts
 * back. The expected instants in the plain local time test depend on the runner's zone, while the
 * daylight-saving table sets its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/countdown_text.h"
#include "common/error.h"
#include "common/local_time.h"
#include "common/process_check.h"
#include "common/utf.h"

namespace qv {
namespace {

// Wrapping puts the context and ": " before the inner message and keeps the inner error reachable.
// %x prints no 0x prefix, so 0x1f00 appears as 1f00.
TEST(Error, WrapKeepsCauseRetrievable) {
  Error inner(strf("ReadProcessMemory(%x,%d): %s", 0x1f00, 16, "denied"));
  Error outer = wrapError("read state", inner);
  EXPECT_EQ(outer.message(), "read state: ReadProcessMemory(1f00,16): denied");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->message(), inner.message());
  // Compares addresses, not texts: after a single wrap the innermost error and the direct cause
  // must be the same object.
  EXPECT_EQ(&outer.root(), outer.cause());
  EXPECT_EQ(inner.cause(), nullptr);
}

// The empty string must convert to an empty value, not to a failure, which is why has_value is
// checked before the round trip.
TEST(Utf, RoundTripsAndRejectsNul) {
  const std::string texts[] = {"", "Quorvell", "开始倒计时", "emoji \xF0\x9F\x98\x80 ok"};
  for (const auto& t : texts) {
    auto w = utf8ToUtf16(t);
    ASSERT_TRUE(w.has_value()) << t;
    EXPECT_EQ(utf16ToUtf8(*w), t);
  }
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80")->size(), 2u);  // a surrogate pair
  // The explicit length 3 keeps the NUL and the b in the string; built from the bare literal it
  // would stop after the a and convert without complaint.
  EXPECT_FALSE(utf8ToUtf16(std::string("a\0b", 3)).has_value());
}

// Each byte that cannot be decoded yields its own U+FFFD, so the cut-off pair E5 BC gives two and
// not one. The literal "a\xFF" "b" is split because a hex escape would otherwise swallow the b as
// another digit.
TEST(Utf, InvalidBytesBecomeReplacementCharacter) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE5\xBC", u"\uFFFD\uFFFD"},        // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(*utf8ToUtf16(c.in), c.out) << c.in;
  // D800 is half of a surrogate pair with no partner; it comes out as EF BF BD, the UTF-8 form of
  // U+FFFD, and the text around it survives.
  EXPECT_EQ(utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
}

// Field widths, separators and surrounding spaces must match exactly, and the day must exist in
// the calendar. 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is
// divisible by 400 and has one.
TEST(LocalTime, ParseDateIsStrict) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2026-12-15", true},  {"2024-02-29", true},  {"2026-02-29", false}, {"2026-02-30", false},
      {"2026-1-05", false},  {"2026-01-5", false},  {" 2026-01-05", false}, {"2026-01-05 ", false},
      {"2026/01/05", false}, {"2026-13-01", false}, {"2026-00-10", false}, {"", false},
      {"1900-02-29", false}, {"2000-02-29", true},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDate(c.text).has_value(), c.ok) << c.text;
  EXPECT_TRUE(parseDateTime("2026-12-15 23:59:59"));
  EXPECT_FALSE(parseDateTime("2026-12-15 24:00:00"));
  EXPECT_FALSE(parseDateTime("2026-12-15 10:60:00"));
}

// The test runner sets TZ=Europe/Berlin.
TEST(LocalTime, ConvertsBothWaysAcrossDaylightSaving) {
  LocalTime winter{2026, 1, 10, 12, 30, 15};
  const auto w = fromLocal(winter);
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, 1768044615000);  // 11:30:15 UTC
  LocalTime summer{2026, 7, 10, 12, 30, 15};
  EXPECT_EQ(*fromLocal(summer), 1783679415000);  // 10:30:15 UTC
  // Adding 999 ms stays inside the same second, so both text formats must ignore it while the
  // millisecond field keeps it.
  const LocalTime back = toLocal(*w + 999);
  EXPECT_EQ(formatDateTime(back), "2026-01-10 12:30:15");
  EXPECT_EQ(formatFileStamp(back), "20260110-123015");
  EXPECT_EQ(back.millisecond, 999);
  // Before 1970 the milliseconds still count forward within the second.
  EXPECT_EQ(toLocal(-1).millisecond, 999);
}

// A zone with daylight saving from the second Sunday of March to the first Sunday of November,
// each change at 02:00, for one test; the runner's zone comes back after it.
class ZoneWithRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copies the value, because the pointer from getenv may no longer be valid once setenv changes
    // the variable.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
  }
  void TearDown() override {
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // absent is removed again and not set to "".
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set before the test.
  std::optional<std::string> saved_;
};

// On 14 March 01:59:59 is followed by 03:00:00, so the two instants lie 1000 ms apart and nothing
// between them can be converted. On 7 November 01:30 occurs at 05:30 and again at 06:30 UTC; the
// earlier one is wanted. Hour 26 on 13 March normalises to 02:30 on the 14th and must be refused
// like the direct spelling.
TEST_F(ZoneWithRules, FromLocalRefusesSkippedTimesAndTakesTheEarlierOfRepeatedOnes) {
  // Marks rows that expect an error; no row wants the instant -1 itself.
  constexpr int64_t kRefused = -1;
  const struct {
    LocalTime t;
    int64_t want;  // Unix ms
  } cases[] = {
      {{2027, 1, 15, 12, 0, 0}, 1800032400000},      // 17:00 UTC, standard time
      {{2027, 7, 1, 12, 0, 0}, 1814457600000},       // 16:00 UTC, daylight saving
      {{2027, 3, 14, 1, 59, 59}, 1805007599000},     // the last second before the change
      {{2027, 3, 14, 2, 0, 0}, kRefused},            // skipped
      {{2027, 3, 14, 2, 30, 0}, kRefused},
      {{2027, 3, 14, 3, 0, 0}, 1805007600000},       // the same instant as 02:00 standard time
      {{2027, 11, 7, 1, 30, 0}, 1825565400000},      // passed twice: the first, 05:30 UTC
      {{2027, 11, 7, 2, 30, 0}, 1825572600000},      // after the change, once
      {{2027, 3, 13, 26, 30, 0}, kRefused},          // rolls over into the skipped hour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(formatDateTime(c.t));
    const Result<int64_t> got = fromLocal(c.t);
    if (c.want == kRefused) {
      ASSERT_FALSE(got);
      // The refusal must say that the time does not exist, so a failure for some other reason does
      // not pass.
      EXPECT_NE(got.error().message().find("不存在"), std::string::npos) << got.error().message();
    } else {
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_EQ(*got, c.want);
    }
  }
  // The repeated hour's first instant shows that hour again.
  EXPECT_EQ(formatDateTime(toLocal(1825565400000)), "2027-11-07 01:30:00");
}

// The day part appears only when it is not zero: 604,798 s is 6 × 86,400 plus 86,398, hence 6 days
// and 23:59:58. Finished and Idle ignore the seconds they are given.
TEST(CountdownText, StatusInTheTooltipsWords) {
  const struct {
    RunState state;
    int64_t seconds;
    const char* want;
  } cases[] = {
      {RunState::Running, 604'798, "剩余 6天 23:59:58"}, {RunState::Running, 59, "剩余 00:00:59"},
      {RunState::Paused, 90'061, "已暂停 · 剩余 1天 01:01:01"}, {RunState::Finished, 30, "已结束"},
      {RunState::Idle, 30, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(countdownStatus(c.state, c.seconds), c.want) << c.want;
}

// Leading zero units are dropped, but zeros after the first unit stay: 18,005 s is 5 hours, 0
// minutes, 5 seconds. Negative input reads as zero seconds.
TEST(CountdownText, TheTimeLeftAsAReaderSpeaksIt) {
  const std::pair<int64_t, const char*> cases[] = {
      {604'798, "6天 23小时 59分 58秒"}, {86'400, "1天 0小时 0分 0秒"}, {10'799, "2小时 59分 59秒"},
      {18'005, "5小时 0分 5秒"},        {61, "1分 1秒"},                {58, "58秒"},
      {0, "0秒"},                       {-7, "0秒"},
  };
  for (const auto& [seconds, want] : cases) EXPECT_EQ(spokenRemaining(seconds), want) << seconds;
  const std::pair<RunState, const char*> words[] = {
      {RunState::Idle, "尚未开始"}, {RunState::Running, "进行中"}, {RunState::Paused, "已暂停"}, {RunState::Finished, "已结束"}};
  for (const auto& [state, want] : words) EXPECT_EQ(runStateWord(state), want);
}

// The installed core as the file system knows it, and another file on the same volume.
constexpr FileId kInstalled{0x5A3C'9E01, 0x0001'0000'0000'2F4A}, kElsewhere{0x5A3C'9E01, 0x0001'0000'0000'2F4B};

// When both identities are known, they alone decide. When just one is known, the files differ even
// at equal paths. When neither is known, equal paths count as the same file, unless they are
// empty.
TEST(FileIdentity, PathsNameOneFileByItsIdentityNotTheirSpelling) {
  const std::wstring longForm = LR"(\\?\C:\USERS\A LONG ACCOUNT NAME\APPDATA\LOCAL\QUORVELL\QUORVELL_CORE_1.4.00_DEADLINE.EXE)";
  const std::wstring shortForm = LR"(C:\USERS\ALONGA~1\APPDATA\LOCAL\QUORVELL\QUORVE~1.EXE)";
  const struct {
    const char* name;
    FileFacts a, b;
    bool same;
  } cases[] = {
      {"one file under a short and a long folder name", {kInstalled, shortForm}, {kInstalled, longForm}, true},
      {"two files, whatever their paths say", {kInstalled, longForm}, {kElsewhere, longForm}, false},
      {"the same index on another volume", {kInstalled, L""}, {FileId{0x0BAD'F00D, kInstalled.index}, L""}, false},
      {"a file and a missing one", {kInstalled, longForm}, {std::nullopt, longForm}, false},
      {"two missing files at one resolved path", {std::nullopt, longForm}, {std::nullopt, longForm}, true},
      {"two missing files at two paths", {std::nullopt, longForm}, {std::nullopt, shortForm}, false},
      {"nothing known of either", {std::nullopt, L""}, {std::nullopt, L""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.name;
    // The answer must not depend on the argument order.
    EXPECT_EQ(sameFile(c.b, c.a), c.same) << c.name << ", the other way round";
  }
}

// Which core may be ended, by a host's start (which has just seen the window fail to answer, and
// counts the core's age) and by a core's start (which counts from the core's last answer).
TEST(StuckCore, OnlyAnInstalledCoreOfThisSessionSilentForTheBoundIsEnded) {
  constexpr FileId kPrevious{0x5A3C'9E01, 0x0001'0000'0000'3000};
  const FileId installed[] = {kInstalled, kPrevious};
  const StuckCoreRule byAge{.session = 2, .programs = installed, .stuckAfterMs = 15'000};
  StuckCoreRule sinceLastAnswer = byAge;
  // With this set, the silence decides where it is known: age 60,000 with an answer 1,200 ms ago
  // gives NotYetStuck, though age alone gives End. Rows without an answer time fall back to the
  // age.
  sinceLastAnswer.sinceLastAnswer = true;
  using enum EndVerdict;
  const struct {
    const char* name;
    ProcessFacts process;
    EndVerdict host, core;
  } cases[] = {
      {"stuck for a minute", {2, kInstalled, 60'000}, End, End},
      {"just at the bound", {2, kInstalled, 15'000}, End, End},
      {"the previous build's file", {2, kPrevious, 60'000}, End, End},
      {"still starting", {2, kInstalled, 14'999}, NotYetStuck, NotYetStuck},
      {"started after this look", {2, kInstalled, -40}, NotYetStuck, NotYetStuck},
      {"answered a moment ago, busy since", {2, kInstalled, 60'000, 1'200}, End, NotYetStuck},
      {"silent for less than the bound", {2, kInstalled, 60'000, 14'999}, End, NotYetStuck},
      {"silent for the whole bound", {2, kInstalled, 60'000, 15'000}, End, End},
      {"answered at its start, never since", {2, kInstalled, 20'000, 20'000}, End, End},
      {"closing with a slow save, silent for a minute", {2, kInstalled, 90'000, 60'000, true}, Closing, Closing},
      {"closing, young", {2, kInstalled, 100, 50, true}, Closing, Closing},
      {"the same user's core in another session", {1, kInstalled, 60'000}, OtherSession, OtherSession},
      {"another session and another program", {3, kElsewhere, 60'000}, OtherSession, OtherSession},
      {"another program", {2, kElsewhere, 60'000}, OtherProgram, OtherProgram},
      {"another program, closing", {2, kElsewhere, 60'000, 60'000, true}, OtherProgram, OtherProgram},
      {"a program that cannot be read", {2, std::nullopt, 60'000}, OtherProgram, OtherProgram},
      {"another program, still starting", {2, kElsewhere, 100}, OtherProgram, OtherProgram},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stuckCoreVerdict(c.process, byAge), c.host) << c.name << ", by age";
    EXPECT_EQ(stuckCoreVerdict(c.process, sinceLastAnswer), c.core) << c.name << ", since the last answer";
  }
  EXPECT_EQ(stuckCoreVerdict({2, kInstalled, 60'000}, {.session = 2, .programs = {}, .stuckAfterMs = 15'000}),
            OtherProgram)
      << "no installed file to be: nothing is ended";
}

// Inside the block the clock reads 42; the second check, against a time in 2020, passes only if
// the real clock is back once the override is destroyed.
TEST(Clock, OverrideIsScoped) {
  {
    ClockOverride fake([] { return int64_t{42}; });
    EXPECT_EQ(nowMs(), 42);
  }
  EXPECT_GT(nowMs(), 1'600'000'000'000);
}

}  // namespace
}  // namespace qv
