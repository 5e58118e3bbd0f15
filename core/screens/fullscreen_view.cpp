/*
 * Paints the fullscreen main area back to front: the hero countdown panel, then the dock card with
 * its title, tabs, rule and wide module, and the footer last. The dock and footer sit at fixed
 * canvas coordinates.
 */
#include "core/screens/fullscreen_view.h"

#include <array>
#include <string_view>

#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/screens/countdown_panel.h"
#include "core/screens/screens.h"

namespace qv {

namespace {

constexpr Rect kDock{55, 625, 1545, 815};
constexpr int32_t kDockRadius = 18;
constexpr Rect kDockTitle{78, 644, 190, 670};
constexpr int32_t kRuleLeft = 78, kRuleRight = 1520, kRuleY = 680;
constexpr Rect kFooter{70, 832, 1530, 878};

constexpr int32_t kTabsLeft = 210, kTabsTop = 638;

}  // namespace

void drawFullscreenMain(Canvas& c) {
  const Palette& p = c.p;
  drawCountdownPanel(c, countdownPanelRect(true), true);
  // The fill must come before whatever sits inside kDock, or it would paint over it.
  c.dc.fillRound(kDock, p.panel, p.line, kDockRadius);
  c.dc.drawText("控制台", kDockTitle, FontId::Bold, p.text, textflags::kLineTop);
  drawModeTabs(c, kTabsLeft, kTabsTop);
  c.dc.drawLine(kRuleLeft, kRuleY, kRuleRight, kRuleY, p.line, 1);
  drawSelectedModule(c, true);
  drawFooterButtons(c, kFooter);
}

}  // namespace qv
