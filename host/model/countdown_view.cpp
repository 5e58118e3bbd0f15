/*
 * Derives what is displayed from one CoreState snapshot: a remaining time, its units, a run state,
 * a progress fraction and captions. The functions keep no state; remainingMs alone takes the
 * current instant, and progressValue expects its result. The caption functions match the mode
 * together with its own choice, and a choice that is not positive ends in a prompt or an "unset"
 * text.
 */
#include "host/model/countdown_view.h"

#include <algorithm>
#include <limits>

#include "common/error.h"
#include "common/local_time.h"

namespace qv::host {

int64_t remainingMs(const CoreState& s, int64_t nowMs) {
  int64_t r;
  if (!s.Started) {
    r = s.PreviewRemaining;
  } else if (!s.Running) {
    r = s.PausedRemaining;
  } else {
    // A precise countdown without a target falls back to the end instant.
    const int64_t end = s.Mode == kModePrecise && s.PreciseTarget > 0 ? s.PreciseTarget : s.EndAt;
    // The values come from another process and may be torn or hostile: a difference beyond the
    // range is the nearest end of it.
    if (__builtin_sub_overflow(end, nowMs, &r)) r = end < nowMs ? 0 : std::numeric_limits<int64_t>::max();
  }
  // An end instant already past gives a negative difference, and a stored paused or preview value
  // may be negative too; both count as 0.
  return std::max<int64_t>(r, 0);
}

TimeUnits splitRemaining(int64_t ms) {
  constexpr int64_t kDaySeconds = 86400, kHourSeconds = 3600, kMinuteSeconds = 60;
  // Part seconds are dropped: 93,784,999 ms is 93,784 s, which splits into 1 day, 2 hours, 3
  // minutes and 4 seconds.
  const int64_t s = std::max<int64_t>(ms, 0) / 1000;
  return {s / kDaySeconds, s % kDaySeconds / kHourSeconds, s % kHourSeconds / kMinuteSeconds, s % kMinuteSeconds};
}

RunState runStateOf(const CoreState& s) {
  if (!s.Started) return RunState::Idle;
  // Tested before PausedRemaining, so a countdown past its end still reads as Running until a
  // snapshot arrives with Running cleared.
  if (s.Running) return RunState::Running;
  return s.PausedRemaining > 0 ? RunState::Paused : RunState::Finished;
}

double progressValue(int64_t remaining, const CoreState& s) {
  if (s.TotalMs <= 0) return 0;
  // With 15,000 of 60,000 ms left this gives 0.75; with 70,000 left the raw value is negative and
  // becomes 0.
  return std::clamp(1 - double(remaining) / double(s.TotalMs), 0.0, 1.0);
}

std::string goalTitle(const CoreState& s) {
  if (s.Mode == kModeDay && s.Days > 0) return strf("%lld天倒计时", static_cast<long long>(s.Days));
  if (s.Mode == kModeHour && s.Hours > 0) return strf("%lld小时倒计时", static_cast<long long>(s.Hours));
  if (s.Mode == kModePrecise) {
    if (s.PreciseTarget <= 0) return "精确时间倒计时 · 请设置截止时间";
    return formatDateTime(toLocal(s.PreciseTarget)) + " 倒计时";
  }
  return "请选择倒计时时长";
}

std::string planText(const CoreState& s) {
  if (s.Mode == kModeDay && s.Days > 0) return strf("%lld天计划", static_cast<long long>(s.Days));
  if (s.Mode == kModeHour && s.Hours > 0) return strf("%lld小时计划", static_cast<long long>(s.Hours));
  if (s.Mode == kModePrecise && s.PreciseTarget > 0) return "精确截止时间";
  return "未设置";
}

std::string shortTime(int64_t unixMs) {
  if (unixMs <= 0) return "—";
  const LocalTime t = toLocal(unixMs);
  return strf("%02d-%02d %02d:%02d", t.month, t.day, t.hour, t.minute);
}

}  // namespace qv::host
