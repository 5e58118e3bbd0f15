/*
 * Keeps work in a deque and runs one piece per call, with a flag that turns nested calls away.
 */
#include "host/ui/command_queue.h"

#include <utility>

namespace qv::host {

void CommandQueue::add(Work w) { pending_.push_back(std::move(w)); }

bool CommandQueue::runNext() {
  if (running_) return false;
  running_ = true;
  while (!pending_.empty()) {
    Work w = std::move(pending_.front());
    pending_.pop_front();
    if (!w.wanted()) continue;
    w.run();
    break;
  }
  running_ = false;
  return !pending_.empty();
}

void CommandQueue::abandon() {
  // Emptied first, so a callback may add work without disturbing the loop.
  std::deque<Work> left = std::move(pending_);
  pending_.clear();
  for (Work& w : left) w.abandoned();
}

}  // namespace qv::host
