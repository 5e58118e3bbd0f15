#include "core/screens/fullscreen_view.h"

#include <array>
#include <string_view>

#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/screens/screens.h"

namespace qv {

namespace {

constexpr Rect kHero{55, 125, 1545, 600};
constexpr Rect kDock{55, 625, 1545, 815};
constexpr int32_t kDockRadius = 18;
constexpr Rect kDockTitle{78, 644, 190, 670};
constexpr int32_t kRuleLeft = 78, kRuleRight = 1520, kRuleY = 680;
constexpr Rect kFooter{70, 832, 1530, 878};

struct TabSpec {
  std::string_view id, label, mode;
  Rect r;
};
constexpr std::array<TabSpec, 3> kTabs{{
    {"tab_day", "按天", kModeDay, {210, 638, 290, 674}},
    {"tab_hour", "按小时", kModeHour, {305, 638, 405, 674}},
    {"tab_precise", "精确时间", kModePrecise, {420, 638, 540, 674}},
}};

}  // namespace

void drawFullscreenMain(Canvas& c) {
  const Palette& p = c.p;
  drawCountdownPanel(c, kHero, true);
  c.dc.fillRound(kDock, p.panel, p.line, kDockRadius);
  c.dc.drawText("控制台", kDockTitle, FontId::Bold, p.text, textflags::kLineTop);
  const std::string_view tab = textView(uiTab);
  for (const TabSpec& t : kTabs) drawTab(c, t.id, t.label, t.r, tab == t.mode, !st.Started);
  c.dc.drawLine(kRuleLeft, kRuleY, kRuleRight, kRuleY, p.line, 1);
  if (tab == kModeDay)
    drawDayModule(c, true);
  else if (tab == kModeHour)
    drawHourModule(c, true);
  else
    drawPreciseModule(c, true);
  drawFooterButtons(c, kFooter);
}

}  // namespace qv
