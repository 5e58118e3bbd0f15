// [SECTION] Countdown panel: title, four time boxes, progress bar, info card row.
// [SECTION] Progress: completed share and its bar.
#include "core/screens/countdown_panel.h"

#include <algorithm>
#include <string>

#include "common/error.h"
#include "common/local_time.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/model/titles.h"
#include "core/screens/screens.h"

namespace qv {

namespace {

using namespace textflags;

// One size of the panel; every offset is from the panel's edges.
struct PanelMetrics {
  // boxSpare is the width held back before the rest is split into four boxes. It has to cover
  // boxInset and three boxGaps, or the last box runs past the panel's right edge: the hero size
  // holds back 146, which is 40 on each side plus 3 * 22.
  int32_t boxSpare, boxGap, boxInset;
  int32_t boxTop, boxBottom, boxCorner;
  int32_t numberTop, numberBottom;
  FontId numberFont;
  int32_t captionTop, captionBottom;
  FontId captionFont;
  uint32_t captionFlags;
  int32_t barTop, barBottom, barCorner;
  Rect title;     // Left/Top inset from L/T, Right inset from R, Bottom offset from T
  Rect progress;  // Left/Right insets, Top/Bottom offsets from T
  Rect infoCards;  // Left/Right insets, Top offset from T, Bottom inset from B
};

// Both sizes are filled by position, so a field added to or moved in PanelMetrics must change here
// and in kHeroPanel alike.
constexpr PanelMetrics kNormalPanel{120, 20, 15, 74, 186, 14, 82, 142, FontId::Metric, 148, 174, FontId::Caption,
                                    kLineCenterTop, 183, 186, 1, {18, 18, 210, 48}, {18, 224, 18, 235},
                                    {18, 252, 18, 18}};
constexpr PanelMetrics kHeroPanel{146, 22, 40, 92, 322, 16, 120, 238, FontId::BigMetric, 246, 281, FontId::Bold,
                                  kLineCentered, 317, 320, 2, {30, 31, 30, 68}, {42, 350, 42, 362},
                                  {42, 395, 42, 28}};

constexpr Rect kNormalPlace{43, 420, 1117, 765};
constexpr Rect kHeroPlace{55, 125, 1545, 600};
constexpr int32_t kPanelRadius = 16;
// Read as offsets, not as a rectangle: all four are added to the panel's left or top edge.
constexpr Rect kLeadInset{18, 48, 280, 68};   // from L, T, L, T
// Left and Right are subtracted from the panel's right edge, which is why Left is the larger; the
// pill comes out 160 wide and 31 high.
constexpr Rect kPillInset{185, 16, 25, 47};  // from R, T, R, T
constexpr int32_t kPillRadius = 9;
constexpr int32_t kTrackRadius = 5;
// The progress caption stands above its track, from 26 to 5 units over the track's top, so
// whatever places the track must leave that room free.
constexpr int32_t kCaptionRise = 26, kCaptionGap = 5, kCaptionWidth = 120;

// Same order as boxTexts, since both are indexed by box.
constexpr std::array<std::string_view, 4> kBoxCaptions{"天", "小时", "分钟", "秒"};
constexpr std::string_view kProgressCaption = "完成进度";

const PanelMetrics& metrics(bool hero) { return hero ? kHeroPanel : kNormalPanel; }

// Days without leading zeros, the other three with two digits.
std::array<std::string, 4> boxTexts() {
  // Each remainder drops the larger units before the division: 93784 seconds give 1, 02, 03 and
  // 04.
  const int64_t sec = remainingSeconds();
  return {std::to_string(sec / 86400), twoDigits(sec % 86400 / 3600), twoDigits(sec % 3600 / 60), twoDigits(sec % 60)};
}

}  // namespace

// Turns the panel's outer rectangle into the rectangles of its parts. Drawing, the reader's texts
// and countdownSecondRects all take their positions from here, so a moved part stays in step in
// all three.
CountdownPanelLayout countdownPanelLayout(Rect r, bool hero) {
  const PanelMetrics& m = metrics(hero);
  const auto [L, T, R, B] = r;
  CountdownPanelLayout out;
  // Integer division drops the remainder: the normal panel is 1074 wide, and (1074 - 120) / 4
  // gives boxes of 238.
  out.boxWidth = (R - L - m.boxSpare) / 4;
  const int32_t cw = out.boxWidth;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t left = L + m.boxInset + i * (cw + m.boxGap);
    out.boxes[i] = {left, T + m.boxTop, left + cw, T + m.boxBottom};
    out.numbers[i] = {left, T + m.numberTop, left + cw, T + m.numberBottom};
    // The accent bar spans the middle half of its box: for a width of 238, from 59 to 178.
    out.bars[i] = {left + cw / 4, T + m.barTop, left + 3 * cw / 4, T + m.barBottom};
  }
  out.title = {L + m.title.Left, T + m.title.Top, R - m.title.Right, T + m.title.Bottom};
  // The hero size has no pill, so its rectangle is not set there and must not be used.
  if (!hero) out.pill = {R - kPillInset.Left, T + kPillInset.Top, R - kPillInset.Right, T + kPillInset.Bottom};
  out.progress = {L + m.progress.Left, T + m.progress.Top, R - m.progress.Right, T + m.progress.Bottom};
  out.infoCards = {L + m.infoCards.Left, T + m.infoCards.Top, R - m.infoCards.Right, B - m.infoCards.Bottom};
  return out;
}

Rect countdownPanelRect(bool hero) { return hero ? kHeroPlace : kNormalPlace; }

// r is the track itself; both captions lie above it, outside r.
ProgressLayout progressLayout(Rect r) {
  return {{r.Left, r.Top - kCaptionRise, r.Left + kCaptionWidth, r.Top - kCaptionGap},
          {r.Right - kCaptionWidth, r.Top - kCaptionRise, r.Right, r.Top - kCaptionGap},
          r};
}

double progressPct() {
  const int64_t total = st.TotalMs;
  // Without a total there is no share to compute, and this also keeps the division below from
  // dividing by zero.
  if (total <= 0) return 0;
  const double pct = double(total - remaining()) / double(total) * 100.0;
  // The clamp holds the share in range when remaining() is above the total or below zero;
  // drawProgress relies on it to keep the fill inside the track.
  return std::clamp(pct, 0.0, 100.0);
}

// Rounding to two decimals can show 100.00% slightly early, for example at 99.996.
std::string progressText() { return strf("%.2f%%", progressPct()); }

void drawProgress(Canvas& c, Rect r) {
  const Palette& p = c.p;
  const double pct = progressPct();
  const ProgressLayout l = progressLayout(r);
  c.dc.drawText(kProgressCaption, l.caption, FontId::Small, p.muted, kLineTop);
  c.dc.drawText(progressText(), l.percent, FontId::Small, p.muted, kLineRightTop);
  const Rect& t = l.track;
  c.dc.fillRound(t, p.track, p.track, kTrackRadius);
  if (pct > 0) {
    // Truncated to whole units: 75 percent of a 1038 wide track fills 778.
    const int32_t fill = int32_t(double(t.Right - t.Left) * pct / 100.0);
    c.dc.fillRound({t.Left, t.Top, t.Left + fill, t.Bottom}, p.accent, p.accent, kTrackRadius);
  }
}

void drawCountdownPanel(Canvas& c, Rect r, bool hero) {
  const Palette& p = c.p;
  const PanelMetrics& m = metrics(hero);
  const CountdownPanelLayout l = countdownPanelLayout(r, hero);
  const int32_t L = r.Left, T = r.Top;
  // The background goes first because everything after it is painted on top.
  c.dc.fillRound(r, p.panel, p.line, kPanelRadius);

  const std::string title = displayGoalTitle();
  if (hero) {
    c.dc.drawText(title, l.title, FontId::Title, p.text, kLineCentered);
  } else {
    c.dc.drawText(title, l.title, FontId::Bold, p.text, kLineTopEllipsis);
    const Rect lead{L + kLeadInset.Left, T + kLeadInset.Top, L + kLeadInset.Right, T + kLeadInset.Bottom};
    c.dc.drawText("距离目标完成还有", lead, FontId::Caption, p.muted, kLineTop);
    c.dc.fillRound(l.pill, p.card, p.line, kPillRadius);
    c.dc.drawText(planText(), l.pill, FontId::Small, accentTextColor(p), kLineCentered);
  }

  const std::array<std::string, 4> texts = boxTexts();
  for (size_t i = 0; i < 4; ++i) {
    const Rect& box = l.boxes[i];
    c.dc.fillRound(box, p.card2, p.line, m.boxCorner);
    c.dc.drawText(texts[i], l.numbers[i], m.numberFont, p.text, kLineCentered);
    c.dc.drawText(kBoxCaptions[i], {box.Left, T + m.captionTop, box.Right, T + m.captionBottom}, m.captionFont,
                  p.muted, m.captionFlags);
    c.dc.fillRound(l.bars[i], p.accent, p.accent, m.barCorner);
  }

  drawProgress(c, l.progress);
  drawInfoCards(c, l.infoCards);
}

// The rectangles come from countdownPanelRect, so they match the picture only while the panel is
// drawn at that place.
std::vector<ReadText> countdownReadTexts(bool hero) {
  const Rect r = countdownPanelRect(hero);
  const CountdownPanelLayout l = countdownPanelLayout(r, hero);
  std::vector<ReadText> out;
  // One text over the four boxes, so a reader finds it on any of the figures.
  out.push_back({"time_left", spokenRemaining(remainingSeconds()),
                 {l.boxes[0].Left, l.boxes[0].Top, l.boxes[3].Right, l.boxes[3].Bottom}});
  // The region runs from the caption's top left to the track's bottom right, which takes in the
  // percentage as well.
  const ProgressLayout progress = progressLayout(l.progress);
  out.push_back({"progress", std::string(kProgressCaption) + "：" + progressText(),
                 {progress.caption.Left, progress.caption.Top, progress.track.Right, progress.track.Bottom}});
  for (const ReadText& card : infoCardReadTexts(l.infoCards)) out.push_back(card);
  return out;
}

// The settings page covers the panel (drawFrame's choice).
std::vector<Rect> countdownSecondRects(bool wide) {
  if (settingsOpen) return {};
  const CountdownPanelLayout l = countdownPanelLayout(countdownPanelRect(wide), wide);
  const ProgressLayout progress = progressLayout(l.progress);
  // Only the figures, the percentage and the track are listed; anything else drawn from
  // remaining() would need its rectangle added here.
  std::vector<Rect> out(l.numbers.begin(), l.numbers.end());
  out.push_back(progress.percent);
  out.push_back(progress.track);
  return out;
}

}  // namespace qv
