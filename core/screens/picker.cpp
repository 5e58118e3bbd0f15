/*
 * Holds the colour being edited as hue, saturation and value in the shared picker variables and
 * converts it to a Color only to draw or store it. openPicker loads them from the target's stored
 * colour, drawPicker derives the field, marks and preview from them on each draw, and applyPicker
 * writes the result back and saves. Before that last step the stored colours are untouched.
 */
#include "core/screens/picker.h"

#include <cmath>
#include <string>

#include "common/error.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"

namespace qv {

namespace {

// The low 8 bits of the truncated channel; a value no integer can hold reads as 0.
uint8_t channelByte(double unit) {
  // Truncates instead of rounding, so 0.5 gives 127.5 and then 127. Values past the range wrap
  // rather than clamp: 1.01 gives 257, whose low byte is 1.
  const double t = std::trunc(unit * 255);
  // Written as a negated "less than" so that NaN, which fails every comparison, is caught too.
  // Casting such a value to int64_t would be undefined.
  if (!(std::fabs(t) < 0x1p62)) return 0;
  return uint8_t(int64_t(t) & 0xFF);
}

Color currentColor() { return hsvToColor(pickerHue, pickerSat, pickerVal); }

// Geometry: the field and hue bar share one height; X moves with the canvas width.
constexpr int32_t kFieldBottom = kPickerFieldTop + kPickerFieldHeight;
// Must multiply out to the field and the circle: 40 columns of 15 make kPickerFieldWidth, and 60
// bands of 6 degrees make 360.
constexpr int32_t kCols = 40, kRows = 24, kCellW = 15;
constexpr int32_t kHueBands = 60, kHueStep = 6;
constexpr int32_t kHueLeft = 625, kHueRight = 655;  // bar, from X
// The hit area is 8 units wider than the bar on each side, which makes the narrow bar easier to
// grab.
constexpr int32_t kHueHitLeft = 617, kHueHitRight = 663;
constexpr int32_t kHueMarkLeft = 620, kHueMarkRight = 660;
constexpr int32_t kFieldMarkRadius = 8;
constexpr int32_t kPreviewRadius = 28;
constexpr int32_t kCardRadius = 14;

}  // namespace

// c is the spread between the largest and smallest channel, x the middle channel's share, and m
// lifts all three so the largest equals v. For h 210, s 0.5, v 0.5: c is 0.25, x 0.125 and m 0.25,
// giving 0.25, 0.375, 0.5, or bytes 63, 95, 127. h is expected in 0 to 360.
Color hsvToColor(double h, double s, double v) {
  const double c = s * v;
  const double x = c * (1 - std::fabs(std::fmod(h / 60, 2) - 1));
  const double m = v - c;
  double r, g, b;
  if (h < 60) {
    r = c, g = x, b = 0;
  } else if (h < 120) {
    r = x, g = c, b = 0;
  } else if (h < 180) {
    r = 0, g = c, b = x;
  } else if (h < 240) {
    r = 0, g = x, b = c;
  } else if (h < 300) {
    r = x, g = 0, b = c;
  } else {
    // Also takes h = 360, where x is 0, so it yields the same red as 0.
    r = c, g = 0, b = x;
  }
  return rgb(channelByte(r + m), channelByte(g + m), channelByte(b + m));
}

Hsv colorToHSV(Color color) {
  const Channels ch = crRGB(color);
  const double r = ch.r / 255.0, g = ch.g / 255.0, b = ch.b / 255.0;
  const double max = std::fmax(r, std::fmax(g, b));
  const double min = std::fmin(r, std::fmin(g, b));
  const double d = max - min;
  double h = 0;
  // Greys have no spread between channels; they keep hue 0, and the divisions by d are skipped.
  if (d != 0) {
    if (max == r)
      h = 60 * std::fmod((g - b) / d, 6);
    else if (max == g)
      h = 60 * ((b - r) / d + 2);
    else
      h = 60 * ((r - g) / d + 4);
    // Only the red branch can go negative. Magenta (255, 0, 255) gives -1 * 60 = -60 there and
    // becomes 300.
    if (h < 0) h += 360;
  }
  // Black has max 0, so its saturation is set to 0 instead of dividing by zero.
  return {h, max != 0 ? d / max : 0, max};
}

std::string colorHex(Color c) {
  const Channels ch = crRGB(c);
  return strf("#%02X%02X%02X", ch.r, ch.g, ch.b);
}

void openPicker(PickerTarget target) {
  seam().endInteraction();
  settingsOpen = true;
  pickerOpen = true;
  pickerTarget = target;
  const Hsv hsv = colorToHSV(target == PickerTarget::Hint ? st.CustomHint : st.CustomAccent);
  pickerHue = hsv.h, pickerSat = hsv.s, pickerVal = hsv.v;
  seam().repaint();
}

// The model is updated in full before the window is recoloured, saved and repainted, so all three
// work from the new colour. settingsOpen stays set, which leaves the settings page in view.
void applyPicker() {
  const Color color = currentColor();
  if (pickerTarget == PickerTarget::Accent)
    st.CustomAccent = color;
  else
    st.CustomHint = color;
  st.Theme = kThemeCustom;
  st.AutoDarkTheme = kThemeCustom;
  st.AutoTheme = false;
  pickerOpen = false;
  seam().recolorWindow();
  saveState();
  seam().repaint();
}

void drawPicker(Canvas& c, bool wide) {
  const Palette& p = c.p;
  const int32_t X = pickerLeft(wide);
  const Color current = currentColor();

  const std::string_view title = pickerTarget == PickerTarget::Accent ? "编辑自定义主题色" : "编辑提示强调色";
  c.dc.drawText(title, {X, 238, 760, 286}, FontId::Title, p.text, textflags::kLineTop);
  c.dc.drawText("拖动色盘选择饱和度与亮度，右侧色相条选择色相。", {X, 296, 940, 324}, FontId::Normal, p.muted,
                textflags::kLineTop);

  // Each cell overlaps its right and lower neighbours by one unit so that no seams show.
  for (int32_t iy = 0; iy < kRows; ++iy) {
    // Multiplying before dividing spreads the remainder of 320 / 24 over the rows: they start at
    // 350, 363, 376, 390 and so on, with no gap left at the bottom.
    const int32_t top = kPickerFieldTop + iy * kPickerFieldHeight / kRows;
    const int32_t bottom = kPickerFieldTop + 1 + (iy + 1) * kPickerFieldHeight / kRows;
    // Samples the middle of the cell, with value falling downwards: about 0.98 in the top row and
    // 0.02 in the last.
    const double val = 1 - (iy + 0.5) / kRows;
    for (int32_t ix = 0; ix < kCols; ++ix)
      c.dc.fillCell({X + kCellW * ix, top, X + kCellW * (ix + 1) + 1, bottom},
                    hsvToColor(pickerHue, (ix + 0.5) / kCols, val));
  }
  for (int32_t i = 0; i < kHueBands; ++i)
    c.dc.fillCell({X + kHueLeft, kPickerFieldTop + i * kPickerFieldHeight / kHueBands, X + kHueRight,
                   kPickerFieldTop + 1 + (i + 1) * kPickerFieldHeight / kHueBands},
                  hsvToColor(kHueStep * i, 1, 1));

  // Value grows upwards, so it is subtracted from the bottom edge: saturation 0.25 and value 0.75
  // put the mark at X + 150, y 670 - 240 = 430.
  c.dc.drawCircle(X + int32_t(kPickerFieldWidth * pickerSat), kFieldBottom - int32_t(kPickerFieldHeight * pickerVal),
                  kFieldMarkRadius, current, p.text);
  // Hue runs downwards from the top of the bar: 180 degrees is 160 units down, y 510.
  const int32_t hueY = int32_t(pickerHue / 360 * kPickerFieldHeight) + kPickerFieldTop;
  c.dc.drawLine(X + kHueMarkLeft, hueY, X + kHueMarkRight, hueY, p.text, 2);

  addHit(c, "picker_sv", {X, kPickerFieldTop, X + kPickerFieldWidth, kFieldBottom}, true,
         {AccessRole::Slider, "饱和度与亮度", false, colorHex(current)});
  addHit(c, "picker_hue", {X + kHueHitLeft, kPickerFieldTop, X + kHueHitRight, kFieldBottom}, true,
         {AccessRole::Slider, "色相", false, std::to_string(int(pickerHue))});

  // The preview card starts at X + 700, clear of the hue bar's hit area, which ends at X + 663.
  c.dc.fillRound({X + 700, 350, X + 990, 575}, p.card, p.line, kCardRadius);
  c.dc.drawText("当前颜色", {X + 722, 372, X + 968, 402}, FontId::Bold, p.text, textflags::kLineTop);
  c.dc.drawCircle(X + 758, 458, kPreviewRadius, current, current);
  c.dc.drawText(colorHex(current), {X + 805, 433, X + 968, 483}, FontId::Title, p.text, textflags::kLineLeftMiddle);
  drawButton(c, "picker_apply", "应用颜色", {X + 722, 517, X + 848, 557}, ButtonLook::Primary, true, false);
  drawButton(c, "picker_cancel", "取消", {X + 862, 517, X + 968, 557}, ButtonLook::Ghost, true, false);
}

}  // namespace qv
