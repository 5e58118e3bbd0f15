// What the host's windows show of one snapshot: remaining time, its units, progress, titles and
// short time texts. The host keeps its own rules here; they differ from the core's in details.
#pragma once

#include <cstdint>
#include <string>

#include "common/countdown_text.h"
#include "host/model/core_state.h"

namespace qv::host {

// Remaining milliseconds at `nowMs`, never negative, clamped to the range for any values read.
// Pass one instant per tick to every use.
int64_t remainingMs(const CoreState& s, int64_t nowMs);

struct TimeUnits {
  int64_t Days = 0, Hours = 0, Minutes = 0, Seconds = 0;
  bool operator==(const TimeUnits&) const = default;
};
// Whole units of `ms`; negative counts as 0 and days are not capped.
TimeUnits splitRemaining(int64_t ms);

// Where the countdown stands, by the core's own rule: paused with time left, finished without.
RunState runStateOf(const CoreState& s);

// Elapsed fraction of TotalMs in 0..1; 0 when TotalMs is not positive.
double progressValue(int64_t remaining, const CoreState& s);

std::string goalTitle(const CoreState& s);
std::string planText(const CoreState& s);
// MM-DD HH:MM in local time; an em dash for an instant not after the epoch.
std::string shortTime(int64_t unixMs);

}  // namespace qv::host
