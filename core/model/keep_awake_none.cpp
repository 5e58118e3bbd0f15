#include "core/model/countdown.h"

namespace qv {

// Off Windows there is no system sleep to hold off.
void applyKeepAwake() {}

}  // namespace qv
