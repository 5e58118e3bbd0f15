#include "host/ui/finish_overlay.h"

#include <algorithm>
#include <cmath>

#include "core/canvas/canvas_size.h"
#include "draw/dpi.h"
#include "draw/system_colors.h"
#include "host/model/palette.h"

namespace qv::host {

// [SECTION] Finish overlay

Rect finishBounds(const FinishTargets& t) {
  if (t.widget) return *t.widget;
  return t.coreFullscreen ? t.monitor : t.core;
}

Rect finishCardRect(Rect b, int32_t dpi) {
  // Below these the card shrinks with the cover, keeping a margin on each side.
  constexpr int32_t kShrinkBelowW = 460, kShrinkBelowH = 160;
  constexpr int32_t kMarginW = 40, kMarginH = 30;
  constexpr int32_t kMinW = 260, kMinH = 100;
  const auto px = [dpi](int32_t v) { return scaleForDpi(v, dpi); };
  const int32_t W = b.width(), H = b.height();
  const int32_t w = std::max(W < px(kShrinkBelowW) ? W - px(kMarginW) : px(kFinishCardW), px(kMinW));
  const int32_t h = std::max(H < px(kShrinkBelowH) ? H - px(kMarginH) : px(kFinishCardH), px(kMinH));
  const int32_t x = b.Left + (W - w) / 2, y = b.Top + (H - h) / 2;
  return {x, y, x + w, y + h};
}

std::optional<Rect> placeFinish(FinishState& s, Rect bounds, int32_t dpi) {
  if (s.placed && bounds == s.lastBounds) return std::nullopt;
  s.lastBounds = bounds;
  s.placed = true;
  return finishCardRect(bounds, dpi);
}

bool dismissFinishState(App& app) {
  const bool wasVisible = app.finish.visible;
  app.finish.visible = false;
  app.finish.placed = false;
  if (!wasVisible || app.rem > 0 || !app.state.Started) return false;
  app.hint.active = true;
  app.hint.shown = false;
  app.hint.placed = false;
  app.hint.snapshot = app.state;
  return true;
}

void paintFinishCard(Painter& p, Rect c) {
  constexpr int32_t kRadius = 24;
  constexpr int32_t kTextInset = 16;
  constexpr int32_t kTitleTop = 20, kTitleBottom = 76, kNoteTop = 75, kNoteBottom = 108;
  const std::optional<SystemColors>& hc = highContrast();
  const Color fill = hc ? hc->highlight : kFinishCardColor, ink = hc ? hc->highlightText : kFinishCardInk;
  p.fillCell(c, fill);
  p.fillRound({1, 1, c.Right - 1, c.Bottom - 1}, fill, fill, kRadius);
  p.drawText("倒计时结束", {kTextInset, kTitleTop, c.Right - kTextInset, kTitleBottom}, FinishCardFont::Title, ink,
             hosttext::kCentered);
  p.drawText("点击任意位置返回", {kTextInset, kNoteTop, c.Right - kTextInset, kNoteBottom}, FinishCardFont::Note, ink,
             hosttext::kCentered);
}

// [SECTION] Reset hint

HintPlacement hintAboveWidget(Rect widget, int32_t dpi) {
  constexpr int32_t kAbove = 40;  // 8 pixels between the hint and the widget
  const int32_t w = scaleForDpi(kResetHintW, dpi), h = scaleForDpi(kResetHintH, dpi);
  const int32_t x = widget.Left + (widget.width() - w) / 2, y = widget.Top - scaleForDpi(kAbove, dpi);
  return {{x, y, x + w, y + h}, true, dpi};
}

int32_t overDrawingDpi(int32_t windowDpi, int32_t clientW, int32_t clientH, bool fullscreen) {
  // The drawing's scale as a DPI; never above the window's, so that at 100 % a client a little
  // larger than the canvas keeps the designed size.
  const double drawing = layoutMetrics(clientW, clientH, logicalSize(fullscreen)).s * kBaseDpi;
  return std::min(windowDpi, int32_t(std::lround(drawing)));
}

HintPlacement hintAboveReset(Point resetTopCentre, bool coreTopMost, int32_t dpi) {
  constexpr int32_t kAbove = 38;  // 6 pixels between the hint and the button
  const int32_t w = scaleForDpi(kResetHintW, dpi), h = scaleForDpi(kResetHintH, dpi);
  const int32_t x = resetTopCentre.X - w / 2, y = resetTopCentre.Y - scaleForDpi(kAbove, dpi);
  return {{x, y, x + w, y + h}, coreTopMost, dpi};
}

std::optional<HintPlacement> placeResetHint(ResetHintState& s, HintPlacement where) {
  if (s.placed && where.rect == s.lastRect && where.topmost == s.topmost && where.dpi == s.dpi) return std::nullopt;
  s.lastRect = where.rect;
  s.topmost = where.topmost;
  s.dpi = where.dpi;
  s.shown = true;
  s.placed = true;
  return where;
}

void paintResetHint(Painter& p, Rect c, const CoreState& s) {
  constexpr int32_t kRadius = 16;
  const Palette pal = paletteFor(s);
  p.fillCell(c, pal.accentSoft);
  p.fillRound(c, pal.accentSoft, pal.accent, kRadius);
  p.drawText(kResetHintText, c, ResetHintFont::Text, pal.text, hosttext::kCentered);
}

AccessTree resetHintAccessTree(Rect client) {
  AccessTree t;
  t.nodes.push_back({.role = AccessRole::StaticText, .name = std::string(kResetHintText), .r = client, .key = "hint"});
  return t;
}

}  // namespace qv::host
