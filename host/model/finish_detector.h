// Decides when a countdown has just finished, so the finish overlay shows once per countdown.
#pragma once

#include <cstdint>

#include "host/model/core_state.h"

namespace qv::host {

struct FinishDetector {
  bool Armed = false;  // seen active with time left
  bool Shown = false;  // this countdown's finish was reported
  int64_t Prev = 0;    // remaining ms of the previous update

  // Called once per tick with that tick's remaining time; true exactly when a finish is to be
  // shown now.
  bool Update(int64_t remaining, const CoreState& s);
};

}  // namespace qv::host
