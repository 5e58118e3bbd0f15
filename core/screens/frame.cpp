#include "core/model/shared.h"
#include "core/screens/screens.h"

namespace qv {

// The header comes first, so its regions always lead the hit list; the focus ring comes last,
// over everything.
void drawFrame(Canvas& c) {
  drawHeader(c);
  if (settingsOpen)
    drawSettingsPage(c, c.wide);
  else if (c.wide)
    drawFullscreenMain(c);
  else
    drawNormalMain(c);
  drawFocusRing(c);
}

}  // namespace qv
