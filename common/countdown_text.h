// The words both programs use for where a countdown stands, so the notification area's tooltip
// and what a screen reader hears in the host's widget say the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class RunState { Idle, Running, Paused, Finished };

// "2天 18:59:56", or "18:59:56" under a day; negative counts as 0.
std::string remainingText(int64_t seconds);

// "剩余 2天 18:59:56", "已暂停 · 剩余 18:59:56" or "已结束"; empty for a countdown not started.
std::string countdownStatus(RunState state, int64_t secondsLeft);

// The time left as a screen reader speaks it well, every unit named and no leading zeros:
// "6天 23小时 59分 58秒"; the larger units while they are all zero are left out ("2小时 0分 5秒",
// "58秒"); negative counts as 0.
std::string spokenRemaining(int64_t seconds);

// The state alone, in the status pill's words: "尚未开始", "进行中", "已暂停" or "已结束".
std::string_view runStateWord(RunState state);

}  // namespace qv
