#include "host/ui/finish_overlay.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "contract/names.h"
#include "draw/colors.h"
#include "draw/dpi.h"
#include "draw/layout.h"
#include "draw/system_colors.h"
#include "host/model/countdown_view.h"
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
  constexpr int32_t kMinW = 260, kMinH = kFinishCardH;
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
  app.finish.countdownWasForeground = false;
  if (!wasVisible || app.rem > 0 || !app.state.Started) return false;
  app.hint.active = true;
  app.hint.shown = false;
  app.hint.placed = false;
  app.hint.snapshot = app.state;
  return true;
}

// [SECTION] Finish card

namespace {

bool inside(Rect r, Point p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

constexpr int32_t kCardButtonRadius = 10;

}  // namespace

FinishCardLayout finishCardLayout(Rect c) {
  constexpr int32_t kTextInset = 16;
  // Two buttons of kButtonW with kButtonGap between them, centred: they fit the narrowest card.
  constexpr int32_t kButtonW = 112, kButtonGap = 12, kButtonTop = 70, kButtonBottom = 100;
  const int32_t mid = c.width() / 2, right = c.Right - kTextInset;
  return {
      .title = {kTextInset, 6, right, 46},
      .goal = {kTextInset, 44, right, 66},
      .snooze5 = {mid - kButtonGap / 2 - kButtonW, kButtonTop, mid - kButtonGap / 2, kButtonBottom},
      .snooze15 = {mid + kButtonGap / 2, kButtonTop, mid + kButtonGap / 2 + kButtonW, kButtonBottom},
      .note = {kTextInset, 103, right, 125},
  };
}

Rect finishButtonRect(const FinishCardLayout& l, FinishButton b) {
  switch (b) {
    case FinishButton::Snooze5: return l.snooze5;
    case FinishButton::Snooze15: return l.snooze15;
    case FinishButton::None: return {};
  }
  return {};
}

FinishButton finishButtonAt(Rect client, Point p) {
  const FinishCardLayout l = finishCardLayout(client);
  for (const FinishButton b : kFinishTabOrder)
    if (inside(finishButtonRect(l, b), p)) return b;
  return FinishButton::None;
}

namespace {
// The snooze choice a button shows; none for no button.
const SnoozeChoice* choiceOf(FinishButton b) {
  switch (b) {
    case FinishButton::Snooze5: return &kSnoozeChoices[0];
    case FinishButton::Snooze15: return &kSnoozeChoices[1];
    case FinishButton::None: return nullptr;
  }
  return nullptr;
}
}  // namespace

std::string_view finishButtonText(FinishButton b) {
  const SnoozeChoice* c = choiceOf(b);
  return c ? c->text : std::string_view();
}

int64_t snoozeMinutes(FinishButton b) {
  const SnoozeChoice* c = choiceOf(b);
  return c ? c->minutes : 0;
}

CountdownCommand snoozeCommand(int64_t minutes) {
  constexpr int64_t kMinuteMs = 60'000;
  return {.kind = CommandKind::For, .lengthMs = minutes * kMinuteMs};
}

FinishAction finishKey(FinishState& s, FinishKey key) {
  constexpr auto n = std::ptrdiff_t(std::size(kFinishTabOrder));
  switch (key) {
    case FinishKey::Tab:
    case FinishKey::ShiftTab: {
      const std::ptrdiff_t at = std::ranges::find(kFinishTabOrder, s.focused) - std::begin(kFinishTabOrder);
      const bool back = key == FinishKey::ShiftTab;
      const std::ptrdiff_t next = at == n ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
      s.focused = kFinishTabOrder[size_t(next)];
      s.focusShown = true;
      return {};
    }
    case FinishKey::Enter:
    case FinishKey::Space:
      if (s.focused != FinishButton::None) {
        s.focusShown = true;
        return {FinishAct::Snooze, s.focused};
      }
      return key == FinishKey::Enter ? FinishAction{FinishAct::Dismiss} : FinishAction{};
    case FinishKey::Escape: return {FinishAct::Dismiss};
  }
  return {};
}

bool pressFinishCard(FinishState& s, Rect client, Point p) {
  const FinishButton under = finishButtonAt(client, p);
  s.focusShown = false;
  if (under != FinishButton::None) s.focused = under;
  return holdButton(s.pressed, under);
}

FinishAction releaseFinishCard(FinishState& s, Rect client, Point p) {
  if (s.pressed == FinishButton::None) return {FinishAct::Dismiss};
  const FinishButton released = releaseButton(s.pressed, finishButtonAt(client, p));
  if (released == FinishButton::None) return {};
  return {FinishAct::Snooze, released};
}

FinishButton finishRing(const FinishState& s) { return s.focusShown ? s.focused : FinishButton::None; }

void paintFinishCard(Painter& p, Rect c, std::string_view goal, FinishButton pressed, FinishButton ring) {
  constexpr int32_t kRadius = 24;
  // The buttons are the card's colour darkened, more while held, under the card's ink.
  constexpr Color kShade = 0x000000;
  constexpr double kButtonMix = 0.18, kPressedMix = 0.34;
  const FinishCardLayout l = finishCardLayout(c);
  // High contrast: the card in the highlight colours, its buttons in the window's, a held one
  // swapped; nothing blended.
  const std::optional<SystemColors>& hc = highContrast();
  const Color card = hc ? hc->highlight : kFinishCardColor, ink = hc ? hc->highlightText : kFinishCardInk;
  p.fillCell(c, card);
  p.fillRound({1, 1, c.Right - 1, c.Bottom - 1}, card, card, kRadius);
  p.drawText(kFinishTitle, l.title, FinishCardFont::Title, ink, hosttext::kCentered);
  p.drawText(goal, l.goal, FinishCardFont::Note, ink, hosttext::kCenteredEllipsis);
  for (const FinishButton b : kFinishTabOrder) {
    const Rect r = finishButtonRect(l, b);
    const bool held = b == pressed;
    const Color fill = hc ? (held ? hc->windowText : hc->window)
                          : mixColor(kFinishCardColor, kShade, held ? kPressedMix : kButtonMix);
    const Color text = hc ? (held ? hc->window : hc->windowText) : kFinishCardInk;
    // Under its button, which covers the ring's inside.
    if (b == ring) paintFocusRing(p, r, kCardButtonRadius, ink, card);
    p.fillRound(r, fill, hc ? hc->windowText : kFinishCardInk, kCardButtonRadius);
    p.drawText(finishButtonText(b), r, FinishCardFont::Button, text, hosttext::kCentered);
  }
  p.drawText(kFinishNote, l.note, FinishCardFont::Note, ink, hosttext::kCentered);
}

AccessTree finishAccessTree(const FinishState& s, Rect client, std::string_view goal, int32_t dpi, bool hasKeyboard) {
  const FinishCardLayout l = finishCardLayout(client);
  AccessTree tree;
  const std::pair<std::string_view, Rect> texts[] = {{kFinishTitle, l.title}, {goal, l.goal}, {kFinishNote, l.note}};
  for (const auto& [text, r] : texts)
    tree.nodes.push_back({.role = AccessRole::StaticText, .name = std::string(text), .r = scaleRect(r, dpi)});
  for (const FinishButton b : kFinishTabOrder) {
    if (hasKeyboard && b == s.focused) tree.focused = int32_t(tree.nodes.size());
    tree.nodes.push_back({.role = AccessRole::PushButton,
                          .name = std::string(finishButtonText(b)),
                          .r = scaleRect(finishButtonRect(l, b), dpi),
                          .key = std::string(finishButtonKey(b))});
  }
  return tree;
}

namespace {
constexpr std::pair<FinishButton, std::string_view> kFinishKeys[] = {{FinishButton::Snooze5, "snooze_5"},
                                                                     {FinishButton::Snooze15, "snooze_15"}};
}  // namespace

std::string_view finishButtonKey(FinishButton b) { return keyOfButton(kFinishKeys, b); }

FinishButton finishButtonOfKey(std::string_view key) { return buttonOfKey(kFinishKeys, key, FinishButton::None); }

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
