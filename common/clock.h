// The one wall clock of a program. Tests replace it.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

inline constexpr int64_t kDayMs = 86'400'000;
inline constexpr int64_t kHourMs = 3'600'000;

// Unix time in milliseconds.
int64_t nowMs();

// Replaces the clock until the returned guard is destroyed.
class ClockOverride {
 public:
  explicit ClockOverride(std::function<int64_t()> clock);
  ~ClockOverride();
  ClockOverride(const ClockOverride&) = delete;
  ClockOverride& operator=(const ClockOverride&) = delete;
};

}  // namespace qv
