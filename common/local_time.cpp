#include "common/local_time.h"

#include <ctime>

#include "common/error.h"

namespace qv {
namespace {

bool localtimeOf(std::time_t secs, std::tm& out) {
#ifdef _WIN32
  return localtime_s(&out, &secs) == 0;
#else
  return localtime_r(&secs, &out) != nullptr;
#endif
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr int64_t kDaySeconds = 86'400;

// Seconds from 1970-01-01 00:00:00 to a calendar time counted as UTC, on the proleptic Gregorian
// calendar; every field may lie outside its range (month counted from 0).
int64_t wallSeconds(int64_t year, int64_t month0, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  year += floorDiv(month0, 12);
  month0 -= floorDiv(month0, 12) * 12;
  // Days from the civil date, with years starting in March so the leap day comes last.
  const int64_t y = month0 < 2 ? year - 1 : year;
  const int64_t era = floorDiv(y, 400);
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * ((month0 + 10) % 12) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = era * 146'097 + dayOfEra - 719'468;
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

// How far the local wall clock is ahead of UTC at an instant (seconds); nothing when the
// platform cannot say.
std::optional<int64_t> offsetAt(int64_t secs) {
  std::tm tm{};
  if (!localtimeOf(static_cast<std::time_t>(secs), tm)) return std::nullopt;
  return wallSeconds(int64_t(tm.tm_year) + 1900, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) - secs;
}

// Reads exactly `n` ASCII digits at `pos`.
std::optional<int> digits(std::string_view s, size_t pos, size_t n) {
  if (pos + n > s.size()) return std::nullopt;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

LocalTime toLocal(int64_t unixMs) {
  const int64_t secs = floorDiv(unixMs, 1000);
  std::tm tm{};
  LocalTime t;
  if (!localtimeOf(static_cast<std::time_t>(secs), tm)) return t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.weekday = tm.tm_wday;
  t.millisecond = static_cast<int>(unixMs - secs * 1000);
  return t;
}

Result<int64_t> fromLocal(const LocalTime& t) {
  // The wall time as if it were UTC; an instant shows it when the zone's offset then is the
  // difference. Only the offsets a day before and a day after can be in force at it (clocks
  // change at most once a day), so those two candidates are all there is to try.
  const int64_t wall = wallSeconds(t.year, int64_t(t.month) - 1, t.day, t.hour, t.minute, t.second);
  std::optional<int64_t> earliest;
  bool representable = true;
  for (const int64_t probe : {wall - kDaySeconds, wall + kDaySeconds}) {
    const std::optional<int64_t> offset = offsetAt(probe);
    const std::optional<int64_t> shown = offset ? offsetAt(wall - *offset) : std::nullopt;
    if (!offset || !shown) {
      representable = false;
      continue;
    }
    if (*offset == *shown && (!earliest || wall - *offset < *earliest)) earliest = wall - *offset;
  }
  if (earliest) return *earliest * 1000;
  if (!representable) return fail(strf("无法表示的本地时间：%s", formatDateTime(t).c_str()));
  return fail(strf("本地时间 %s 不存在（夏令时开始时时钟向前拨，跳过了这段时间）", formatDateTime(t).c_str()));
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<LocalTime> parseDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const auto y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(*y, *m)) return std::nullopt;
  LocalTime t;
  t.year = *y;
  t.month = *m;
  t.day = *d;
  return t;
}

std::optional<LocalTime> parseDateTime(std::string_view s) {
  if (s.size() != 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
  auto t = parseDate(s.substr(0, 10));
  const auto h = digits(s, 11, 2), mi = digits(s, 14, 2), se = digits(s, 17, 2);
  if (!t || !h || !mi || !se || *h > kLastHour || *mi > kLastMinute || *se > kLastSecond) return std::nullopt;
  t->hour = *h;
  t->minute = *mi;
  t->second = *se;
  return t;
}

std::string formatDate(const LocalTime& t) { return strf("%04d-%02d-%02d", t.year, t.month, t.day); }
std::string twoDigits(int64_t v) { return strf("%02lld", static_cast<long long>(v)); }

std::string formatTime(const LocalTime& t) { return strf("%02d:%02d:%02d", t.hour, t.minute, t.second); }
std::string formatDateTime(const LocalTime& t) { return formatDate(t) + " " + formatTime(t); }
std::string formatFileStamp(const LocalTime& t) {
  return strf("%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace qv
