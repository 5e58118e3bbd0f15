#include "common/countdown_text.h"

#include <algorithm>

#include "common/local_time.h"

namespace qv {

std::string remainingText(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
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
  return {};
}

}  // namespace qv
