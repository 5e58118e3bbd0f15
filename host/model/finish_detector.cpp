#include "host/model/finish_detector.h"

namespace qv::host {

bool FinishDetector::Update(int64_t remaining, const CoreState& s) {
  const bool active = s.Started || s.Running;
  if (remaining > 0) {
    Armed = active;
    Shown = false;
  }
  // Either it ran down to zero in front of us, or the core already stopped it at zero.
  const bool fire = Armed && !Shown && remaining <= 0 && (Prev > 0 || !active);
  if (fire) {
    Armed = false;
    Shown = true;
  }
  Prev = remaining;
  return fire;
}

}  // namespace qv::host
