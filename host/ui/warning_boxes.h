// Why something asked of the host was not done, shown one box at a time: a reason that comes
// while a box is open waits, and only the latest waits, so a burst of refusals never piles up
// boxes and the box that follows tells the newest reason.
#pragma once

#include <optional>
#include <string>

namespace qv::host {

class WarningBoxes {
 public:
  struct Warning {
    std::string text;
    void* owner = nullptr;  // the window the box belongs to; none: on its own
  };

  // The latest replaces one still waiting.
  void add(Warning w) { waiting_ = std::move(w); }
  // The warning to show in a box now, marked open; none while a box is open or none waits.
  std::optional<Warning> open() {
    if (open_ || !waiting_) return std::nullopt;
    open_ = true;
    std::optional<Warning> next = std::move(waiting_);
    waiting_.reset();
    return next;
  }
  void closed() { open_ = false; }

 private:
  std::optional<Warning> waiting_;
  bool open_ = false;
};

}  // namespace qv::host
