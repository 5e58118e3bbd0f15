// [SECTION] Header: brand, theme dots, icon buttons, status pill and clock.
#include <array>
#include <string>

#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/screens/screens.h"

namespace qv {

namespace {

// One view's header geometry plus the two texts that differ between views. drawHeader takes its
// positions from here, so a new element needs a value in both constants below.
struct HeaderLayout {
  Rect brand, product, tagline, themeLabel;
  Point firstDot;
  Rect compact, topmost, fullscreen, settings, pill, clock;
  std::string_view tagText;
  std::string_view fullscreenLabel;
};

constexpr HeaderLayout kNormalHeader{
    .brand = {55, 16, 350, 38},
    .product = {55, 29, 600, 102},
    .tagline = {58, 97, 670, 120},
    .themeLabel = {600, 47, 645, 72},
    .firstDot = {662, 60},
    .compact = {806, 40, 850, 80},
    .topmost = {860, 40, 904, 80},
    .fullscreen = {914, 40, 980, 80},
    .settings = {990, 40, 1035, 80},
    .pill = {1045, 40, 1120, 80},
    .clock = {820, 92, 1120, 113},
    .tagText = "按天 · 按小时 · 精确到秒，专注一个目标。",
    .fullscreenLabel = "全屏",
};

constexpr HeaderLayout kWideHeader{
    .brand = {55, 18, 350, 40},
    .product = {55, 32, 560, 102},
    .tagline = {58, 96, 650, 119},
    .themeLabel = {1010, 47, 1055, 72},
    .firstDot = {1075, 60},
    .compact = {1220, 40, 1264, 80},
    .topmost = {1274, 40, 1318, 80},
    .fullscreen = {1328, 40, 1405, 80},
    .settings = {1415, 40, 1460, 80},
    .pill = {1470, 40, 1552, 80},
    .clock = {1200, 92, 1552, 113},
    .tagText = "专注一个目标，把时间留给重要的事。",
    .fullscreenLabel = "退出全屏",
};

// theme is compared with st.Theme to mark the chosen dot, so a theme value not listed in the table
// leaves all four unmarked.
struct ThemeDot {
  std::string_view id;
  std::string_view name;  // what a screen reader calls the theme
  int64_t theme;
  Color color;
};
// The dark presets' dots wear their themes' accents.
constexpr std::array<ThemeDot, 4> kThemeDots{{
    {"theme_0", "浅色主题", kThemeLight, rgb(255, 255, 255)},
    {"theme_1", "靛蓝主题", kThemeIndigo, kPresetAccents[kThemeIndigo].accent},
    {"theme_2", "青绿主题", kThemeTeal, kPresetAccents[kThemeTeal].accent},
    {"theme_3", "玫瑰主题", kThemeRose, kPresetAccents[kThemeRose].accent},
}};
// Added once per dot to firstDot.X: the normal header gets x 662, 690, 718 and 746, which ends
// well before the compact button at 806.
constexpr int32_t kDotStep = 28;

// These three inks are the same in every theme, while the looks used before a start take theirs
// from the palette.
constexpr Color kRunningInk = rgb(58, 190, 135);
constexpr Color kPausedInk = rgb(212, 164, 61);
constexpr Color kFinishedInk = rgb(224, 87, 111);
constexpr int32_t kPillRadius = 10;

struct PillLook {
  std::string_view text;
  Color ink;
};

// Later rules override earlier ones; a started run with no time left reads finished even
// while it is still marked running.
PillLook statusPill(const Palette& p) {
  // The base look for when nothing is started. Any started rule below replaces it, so an open
  // settings page does not hide a running or paused state.
  PillLook look = settingsOpen ? PillLook{"设置", p.hint} : PillLook{"尚未开始", p.muted};
  const int64_t left = remaining();
  if (st.Started && st.Running) look = {"进行中", kRunningInk};
  // Requiring left > 0 keeps a stopped run at zero out of the paused look; the next rule names it
  // finished.
  if (st.Started && !st.Running && left > 0) look = {"已暂停", kPausedInk};
  if (st.Started && left == 0) look = {"已结束", kFinishedInk};
  // In high contrast the word alone tells the state.
  if (p.system && st.Started) look.ink = p.text;
  return look;
}

const HeaderLayout& headerLayout(bool wide) { return wide ? kWideHeader : kNormalHeader; }

}  // namespace

// This and statusPillRect read the same table as drawHeader, so a caller's rectangle follows the
// drawn one as long as it passes the same wide.
Rect clockLineRect(bool wide) { return headerLayout(wide).clock; }

Rect statusPillRect(bool wide) { return headerLayout(wide).pill; }

void drawHeader(Canvas& c) {
  using namespace textflags;
  const HeaderLayout& l = headerLayout(c.wide);
  const Palette& p = c.p;
  c.dc.drawText("QUORVELL", l.brand, FontId::Caption, accentTextColor(p), kLineTop);
  c.dc.drawText("Quorvell", l.product, FontId::AppTitle, p.text, kLineLeftMiddle);
  c.dc.drawText(l.tagText, l.tagline, FontId::Normal, p.muted, kLineTop);
  c.dc.drawText("主题", l.themeLabel, FontId::Caption, p.muted2, kLineLeftMiddle);
  for (size_t i = 0; i < kThemeDots.size(); ++i) {
    const ThemeDot& dot = kThemeDots[i];
    drawThemeDot(c, dot.id, dot.name, dot.color, l.firstDot.X + kDotStep * int32_t(i), l.firstDot.Y,
                 st.Theme == dot.theme);
  }
  // The pin comes before the compact button here although it sits to the right of it, so the
  // drawing order is not the left-to-right order.
  drawIconButton(c, "topmost", l.topmost, st.TopMost, IconKind::Pin);
  drawIconButton(c, "compact", l.compact, false, IconKind::Compact);
  // The last argument is the active flag: the button shows as active in the wide view, where its
  // label offers the way back.
  drawButton(c, "fullscreen", l.fullscreenLabel, l.fullscreen, ButtonLook::GhostAccentHover, true, c.wide);
  drawIconButton(c, "settings", l.settings, settingsOpen, IconKind::Gear);

  // Plain canvas drawing with no id, so the pill is not a button. The text follows the fill
  // because the fill would cover it.
  const PillLook pill = statusPill(p);
  c.dc.fillRound(l.pill, p.card, p.line, kPillRadius);
  c.dc.drawText(pill.text, l.pill, FontId::Caption, pill.ink, kLineCentered);

  // Right-aligned to the same edge as the pill, x 1120 or 1552, so the line grows to the left when
  // the text gets longer.
  if (st.ShowClock) c.dc.drawText("电脑时间  " + currentClock, l.clock, FontId::Normal, p.text, kLineRightTop);
}

}  // namespace qv
