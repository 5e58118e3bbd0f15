/*
 * Turns a count of seconds and a run state into Chinese text: a clock form for display, a form
 * with named units for speech, and the state words.
 */
#include "common/countdown_text.h"

#include <algorithm>
#include <iterator>

#include "common/local_time.h"

namespace qv {

std::string remainingText(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  // 200000 seconds split into 2 days, 7 hours, 33 minutes and 20 seconds, shown as "2天 07:33:20".
  const int64_t days = seconds / 86400, h = seconds / 3600 % 24, m = seconds / 60 % 60, s = seconds % 60;
  std::string clock = twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
  return days > 0 ? std::to_string(days) + "天 " + clock : clock;
}

std::string countdownStatus(RunState state, int64_t secondsLeft) {
  switch (state) {
    case RunState::Idle: return {};
    case RunState::Running: return "剩余 " + remainingText(secondsLeft);
    case RunState::Paused: return "已暂停 · 剩余 " + remainingText(secondsLeft);
    case RunState::Finished: return "已结束";
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

std::string spokenRemaining(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  const int64_t parts[] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
  constexpr std::string_view kUnits[] = {"天", "小时", "分", "秒"};
  std::string out;
  for (size_t i = 0; i < std::size(parts); ++i) {
    // Seconds are always said; a larger unit once it or a larger one is not zero.
    if (out.empty() && parts[i] == 0 && i + 1 < std::size(parts)) continue;
    // Text already in out means a larger unit was said, so zeros after it are kept: 86400 gives
    // "1天 0小时 0分 0秒".
    if (!out.empty()) out += ' ';
    out += std::to_string(parts[i]);
    out += kUnits[i];
  }
  return out;
}

std::string_view runStateWord(RunState state) {
  switch (state) {
    case RunState::Idle: return "尚未开始";
    case RunState::Running: return "进行中";
    case RunState::Paused: return "已暂停";
    case RunState::Finished: return "已结束";
  }
  return {};
}

}  // namespace qv
