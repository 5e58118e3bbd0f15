#include <windows.h>

#include "core/model/countdown.h"

namespace qv {

// Applies to the calling thread, which is the UI thread for the program's whole life.
void applyKeepAwake() { SetThreadExecutionState(keepAwakeFlags()); }

}  // namespace qv
