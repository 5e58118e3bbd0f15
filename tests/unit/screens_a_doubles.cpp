// Stand-ins for the info cards, footer, fullscreen view and settings page, so the header, main
// view and countdown panel link on their own. They draw and register nothing; the tests only
// look at the regions and calls of the screens under test.
#include "core/screens/screens.h"

namespace qv {

void drawInfoCards(Canvas&, Rect) {}
void drawFooterButtons(Canvas&, Rect) {}
void drawFullscreenMain(Canvas&) {}
void drawSettingsPage(Canvas&) {}

}  // namespace qv
