#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/error.h"
#include "common/local_time.h"
#include "common/utf.h"

namespace qv {
namespace {

TEST(Error, WrapKeepsCauseRetrievable) {
  Error inner(strf("ReadProcessMemory(%x,%d): %s", 0x1f00, 16, "denied"));
  Error outer = wrapError("read state", inner);
  EXPECT_EQ(outer.message(), "read state: ReadProcessMemory(1f00,16): denied");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->message(), inner.message());
  EXPECT_EQ(&outer.root(), outer.cause());
  EXPECT_EQ(inner.cause(), nullptr);
}

TEST(Utf, RoundTripsAndRejectsNul) {
  const std::string texts[] = {"", "Quorvell", "开始倒计时", "emoji \xF0\x9F\x98\x80 ok"};
  for (const auto& t : texts) {
    auto w = utf8ToUtf16(t);
    ASSERT_TRUE(w.has_value()) << t;
    EXPECT_EQ(utf16ToUtf8(*w), t);
  }
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80")->size(), 2u);  // a surrogate pair
  EXPECT_FALSE(utf8ToUtf16(std::string("a\0b", 3)).has_value());
}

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
  EXPECT_EQ(utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
}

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
  const LocalTime back = toLocal(*w + 999);
  EXPECT_EQ(formatDateTime(back), "2026-01-10 12:30:15");
  EXPECT_EQ(formatFileStamp(back), "20260110-123015");
  EXPECT_EQ(back.millisecond, 999);
  // Before 1970 the milliseconds still count forward within the second.
  EXPECT_EQ(toLocal(-1).millisecond, 999);
}

TEST(Clock, OverrideIsScoped) {
  {
    ClockOverride fake([] { return int64_t{42}; });
    EXPECT_EQ(nowMs(), 42);
  }
  EXPECT_GT(nowMs(), 1'600'000'000'000);
}

}  // namespace
}  // namespace qv
