// The store request that follows every change of the state record: the save worker's one-slot
// queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "contract/memory.h"

namespace qv {

// One slot that only ever holds the newest snapshot. Offering never waits for the consumer.
class SaveQueue {
 public:
  // Replaces a snapshot still waiting in the slot (it is older). Ignored once closed.
  void offer(const State& snapshot);
  // Waits for a snapshot; nothing once the queue is closed and empty.
  std::optional<State> take();
  // Waits at most `limit`; nothing on time-out too.
  std::optional<State> takeWithin(std::chrono::milliseconds limit);
  void close();
  bool closed();
  void reopen();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<State> slot_;
  bool closed_ = false;
};

inline SaveQueue saveQueue;

// True while another program held countdown.json past the wait at start: st then holds defaults
// that stand for nothing on disk, so nothing is offered or written until the file has been read.
inline std::atomic<bool> configHeld{false};

// Offers a by-value copy of st to saveQueue, unless countdown.json is held.
void saveState();

}  // namespace qv
