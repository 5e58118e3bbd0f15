/*
 * Reads the system clock as Unix milliseconds unless a function has been installed in its place;
 * the guard's constructor and destructor write the same static slot that nowMs reads.
 */
#include "common/clock.h"

#include <chrono>

namespace qv {
namespace {
std::function<int64_t()>& overrideClock() {
  static std::function<int64_t()> clock;
  return clock;
}
}  // namespace

int64_t nowMs() {
  if (const auto& clock = overrideClock()) return clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ClockOverride::ClockOverride(std::function<int64_t()> clock) { overrideClock() = std::move(clock); }
ClockOverride::~ClockOverride() { overrideClock() = nullptr; }

}  // namespace qv
