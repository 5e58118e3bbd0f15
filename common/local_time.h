// Local calendar time, through the C library's time-zone rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace qv {

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;                      // 0 = Sunday; filled by toLocal
  int millisecond = 0;                  // filled by toLocal
};

// The largest hour, minute and second of a time of day.
inline constexpr int kLastHour = 23, kLastMinute = 59, kLastSecond = 59;

// The local time of an instant (Unix milliseconds).
LocalTime toLocal(int64_t unixMs);
// The instant of a local time (milliseconds ignored); fields past their range roll over, so day 32
// is the next month's first. A time the clocks skip when they are put forward does not exist and
// fails with the reason; one they pass twice when they are put back is the earlier instant. A
// time the platform cannot represent fails too.
Result<int64_t> fromLocal(const LocalTime& t);

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Strict YYYY-MM-DD: four-digit year, two-digit month 01..12, an existing two-digit day,
// nothing before or after. Only the date fields of the result are set.
std::optional<LocalTime> parseDate(std::string_view text);
// Strict YYYY-MM-DD HH:MM:SS (hour 00..23, minute and second 00..59).
std::optional<LocalTime> parseDateTime(std::string_view text);

std::string formatDate(const LocalTime& t);      // YYYY-MM-DD
std::string formatTime(const LocalTime& t);      // HH:MM:SS
std::string formatDateTime(const LocalTime& t);  // YYYY-MM-DD HH:MM:SS
std::string formatFileStamp(const LocalTime& t);  // YYYYMMDD-HHMMSS, in the names of kept copies
// v in decimal with at least two digits (7 reads "07"), as the parts of a time are shown.
std::string twoDigits(int64_t v);

}  // namespace qv
