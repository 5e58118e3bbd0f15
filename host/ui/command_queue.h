// The host's work on the core at a person's or a script's request — a countdown command, a
// widget press, the planner's apply — one piece at a time, in the order asked for. A piece waits
// for the core inside the bridge, and the platform hands the host's windows new requests
// meanwhile; those only queue, so no piece ever runs inside another on the same state.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace qv::host {

class CommandQueue {
 public:
  struct Work {
    // Asked right before the work would begin: false drops it (its sender gave up waiting).
    std::function<bool()> wanted = [] { return true; };
    std::function<void()> run;
    // Told when the queue is given up before the work's turn.
    std::function<void()> abandoned = [] {};
  };

  void add(Work w);
  // Runs the next piece the queue holds to its end, dropping those before it that are no longer
  // wanted; true when more is queued, so the caller comes back for it (the host's windows are
  // served in between). Called while work runs (from inside it), it runs nothing and gives
  // false: the call that runs comes back.
  bool runNext();
  // Gives up everything still queued (the host's interface ends): each piece is told, in order.
  void abandon();
  bool running() const { return running_; }
  size_t size() const { return pending_.size(); }

 private:
  std::deque<Work> pending_;
  bool running_ = false;
};

}  // namespace qv::host
