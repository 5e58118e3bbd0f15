#include "core/model/store.h"

#include <utility>

#include "core/model/shared.h"

namespace qv {

void SaveQueue::offer(const State& snapshot) {
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    slot_ = snapshot;
  }
  cv_.notify_one();
}

std::optional<State> SaveQueue::take() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return slot_.has_value() || closed_; });
  return std::exchange(slot_, std::nullopt);
}

std::optional<State> SaveQueue::takeWithin(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, limit, [&] { return slot_.has_value() || closed_; });
  return std::exchange(slot_, std::nullopt);
}

bool SaveQueue::closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

void SaveQueue::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

void SaveQueue::reopen() {
  std::lock_guard lock(mu_);
  closed_ = false;
}

void saveState() {
  if (!configHeld) saveQueue.offer(st);
}

}  // namespace qv
