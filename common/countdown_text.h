// The words both programs use for where a countdown stands, so the notification area's tooltip
// and what a screen reader hears in the host's widget say the same.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

enum class RunState { Idle, Running, Paused, Finished };

// "2天 18:59:56", or "18:59:56" under a day; negative counts as 0.
std::string remainingText(int64_t seconds);

// "剩余 2天 18:59:56", "已暂停 · 剩余 18:59:56" or "已结束"; empty for a countdown not started.
std::string countdownStatus(RunState state, int64_t secondsLeft);

}  // namespace qv
