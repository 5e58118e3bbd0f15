// The fullscreen view's main area on the wide canvas: the large countdown panel, the console
// dock with the mode tabs and the wide mode module, and the footer.
#pragma once

#include "core/canvas/widgets.h"

namespace qv {

void drawFullscreenMain(Canvas& c);

}  // namespace qv
