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

std::optional<int64_t> fromLocal(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  const std::time_t secs = std::mktime(&tm);
  if (secs == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(secs) * 1000;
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
