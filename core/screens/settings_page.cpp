/*
 * Draws the settings page afresh from the shared state st and registers the regions that a click
 * can hit. drawSettingsPage paints the panel and heading, then either hands over to the colour
 * picker or fills the cards given by settingsCards and draws their contents. No setting is written
 * here: a control carries an id, and invoke in the dispatcher turns that id into an operation, so
 * the ids on both sides must match. The left cards use fixed coordinates, while the system card
 * follows the page's right edge.
 */
#include "core/screens/settings_page.h"

#include <array>
#include <string>

#include "core/model/shared.h"
#include "core/persist/config.h"
#include "core/screens/picker.h"

namespace qv {

namespace {

constexpr int32_t kPageRadius = 18, kCardRadius = 14, kRadioHoverRadius = 8;
constexpr int32_t kRadioRing = 9, kRadioDot = 5, kRadioDotX = 16, kRadioLabelX = 31;
// The sixth row starts at 320 + 68 * 5 = 660 and its description ends at 706, inside the card's
// bottom at 735. A seventh would start at 728 and run out of the card.
constexpr int32_t kSwitchTop = 320, kSwitchStep = 68;

struct SwitchRow {
  // Middle part of ids such as set_mintray_yes. The dispatcher splits the id at underscores and
  // takes the second piece, so a key must not contain an underscore.
  std::string_view key;
  // A pointer to member lets one loop read a different flag of st for each row.
  bool State::*field;
  std::string_view label, description;
};

constexpr std::array<SwitchRow, 6> kSwitches{{
    {"mintray", &State::MinimizeToTray, "最小化进入托盘", "最小化时隐藏到系统托盘"},
    {"closetray", &State::CloseToTray, "关闭按钮进入托盘", "点击关闭时后台继续运行"},
    {"showclock", &State::ShowClock, "显示电脑时间", "右上角实时显示系统时间"},
    {"keepawake", &State::KeepAwake, "运行时防止休眠", "倒计时运行时保持系统唤醒"},
    {"autostart", &State::AutoStart, "开机自动启动", "登录 Windows 后自动启动"},
    {"autotheme", &State::AutoTheme, "自动深浅色模式", "跟随 Windows 浅色 / 深色外观"},
}};

// A filled dot in the colour itself, then its hexadecimal text.
void swatch(Canvas& c, Color color, Rect dot, Rect label) {
  c.dc.drawGlyph(Glyph::Knob, FontId::Glyph20, dot, color);
  c.dc.drawText(colorHex(color), label, FontId::Small, c.p.text, textflags::kLineLeftMiddle);
}

void appearanceCard(Canvas& c) {
  const Palette& p = c.p;
  using namespace textflags;
  c.dc.drawText("外观", {83, 270, 533, 300}, FontId::Bold, p.text, kLineTop);
  c.dc.drawText("自定义主题色", {83, 332, 223, 362}, FontId::Normal, p.muted, kLineTop);
  swatch(c, st.CustomAccent, {222, 332, 244, 354}, {258, 330, 348, 358});
  drawButton(c, "custom_accent", "编辑主题色", {383, 323, 525, 362}, ButtonLook::Soft, true, false);
  c.dc.drawText("提示强调色", {83, 393, 223, 416}, FontId::Normal, p.muted, kLineTop);
  swatch(c, st.CustomHint, {222, 393, 244, 415}, {258, 391, 348, 419});
  drawButton(c, "custom_hint", "编辑提示色", {383, 384, 525, 423}, ButtonLook::Soft, true, false);
  c.dc.drawText("使用自定义颜色后，顶部预设主题不会显示选中环。", {83, 440, 533, 465}, FontId::Small, p.hint, kLineTop);
}

void dataCard(Canvas& c) {
  const Palette& p = c.p;
  using namespace textflags;
  c.dc.drawText("数据与恢复", {83, 525, 533, 555}, FontId::Bold, p.text, kLineTop);
  c.dc.drawText("配置文件保存在本机，用于保存倒计时进度、主题和窗口设置。", {83, 570, 533, 595}, FontId::Small, p.text,
                kLineTop);
  c.dc.drawText("删除配置文件后，下次启动会恢复默认设置；修改前建议先备份。", {83, 599, 533, 624}, FontId::Small,
                p.muted, kLineTop);
  c.dc.drawText("保存位置", {83, 648, 163, 670}, FontId::Small, p.muted, kLineTop);
  c.dc.drawText(configPath, {83, 674, 373, 700}, FontId::Caption, p.text, kLineTopEllipsis);
  drawButton(c, "open_config", "打开保存位置", {388, 660, 528, 700}, ButtonLook::Soft, true, false);
  // Built once because the same text is drawn and given to the screen reader as the region's name.
  const std::string version = std::string(appVersion()) + " · Windows x64";
  c.dc.drawText(version, {83, 700, 283, 721}, FontId::Caption, accentTextColor(p), kLineTop);
  // Clicks on the label are counted; the editor drawn after it takes the pointer where they overlap.
  addHit(c, "version_secret", {78, 690, 298, 735}, true, {AccessRole::StaticText, version});
  // versionSecret sets the first flag after enough clicks on the label; versionSave sets the lock,
  // after which the box stays away.
  if (versionEditorShown && !st.VersionLocked) {
    drawInput(c, "version", "", versionDraft, {288, 688, 428, 722}, true);
    drawButton(c, "version_save", "保存一次", {438, 688, 533, 722}, ButtonLook::Soft, true, false);
  }
}

void systemCard(Canvas& c, int32_t edge) {
  const Palette& p = c.p;
  using namespace textflags;
  c.dc.drawText("窗口与系统", {593, 270, edge - 45, 300}, FontId::Bold, p.text, kLineTop);
  for (size_t i = 0; i < kSwitches.size(); ++i) {
    const SwitchRow& row = kSwitches[i];
    const int32_t y = kSwitchTop + kSwitchStep * int32_t(i);
    const bool on = st.*row.field;
    c.dc.drawText(row.label, {593, y, 853, y + 24}, FontId::Normal, p.text, kLineTop);
    c.dc.drawText(row.description, {593, y + 25, 933, y + 46}, FontId::Caption, p.muted, kLineTop);
    const std::string id = "set_" + std::string(row.key);
    // Both choices take their state from the one flag, so exactly one is drawn chosen. They are
    // placed from the right edge: "否" starts at 1117 - 250 = 867 on the normal page and at 1295 on
    // the wide one.
    drawRadio(c, id + "_no", row.label, "否", {edge - 250, y - 3, edge - 170, y + 35}, !on);
    drawRadio(c, id + "_yes", row.label, "是", {edge - 140, y - 3, edge - 60, y + 35}, on);
  }
}

}  // namespace

void drawSettingsPage(Canvas& c, bool wide) {
  const Palette& p = c.p;
  const int32_t edge = wide ? kSettingsEdgeWide : kSettingsEdge;
  c.dc.fillRound({43, 130, edge, 850}, p.panel, p.line, kPageRadius);
  c.dc.drawText("设置", {63, 150, 343, 198}, FontId::Title, p.text, textflags::kLineLeftMiddle);
  c.dc.drawText("个性化外观、窗口行为与本地数据。", {65, 204, 603, 229}, FontId::Normal, p.muted, textflags::kLineTop);
  // Returning here keeps the cards' controls and the back button from being registered under the
  // picker. readingBlocks likewise gives no cards while the picker is open.
  if (pickerOpen) {
    drawPicker(c, wide);
    return;
  }
  // Filled before the contents, which would otherwise be painted over. readingBlocks uses the same
  // rectangles, so the reading order follows the cards as drawn.
  for (const Rect card : settingsCards(wide)) c.dc.fillRound(card, p.card, p.line, kCardRadius);
  appearanceCard(c);
  dataCard(c);
  systemCard(c, edge);
  drawButton(c, "settings_back", "返回主界面", {68, 770, 208, 813}, ButtonLook::Ghost, true, false);
}

void drawRadio(Canvas& c, std::string_view id, std::string_view question, std::string_view label, Rect r,
               bool chosen) {
  const Palette& p = c.p;
  // "是" alone would not tell which switch it answers, so the name joins both parts, as in
  // "显示电脑时间：是".
  addHit(c, id, r, true, {AccessRole::RadioButton, std::string(question) + "：" + std::string(label), chosen});
  if (id == c.pointer.hoverID) c.dc.fillRound(r, p.card2, p.line, kRadioHoverRadius);
  // The ring is centred vertically in the region, not on the text. For the first "否" on the normal
  // page, {867, 317, 947, 355}, the centre is (883, 336).
  const int32_t cx = r.Left + kRadioDotX, cy = (r.Top + r.Bottom) / 2;
  c.dc.drawCircle(cx, cy, kRadioRing, p.card, p.muted);
  if (chosen) c.dc.drawCircle(cx, cy, kRadioDot, p.accent, p.accent);
  c.dc.drawText(label, {r.Left + kRadioLabelX, r.Top, r.Right, r.Bottom}, FontId::Small, chosen ? p.text : p.muted,
                textflags::kLineLeftMiddle);
}

}  // namespace qv
