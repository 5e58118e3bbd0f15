#include "core/screens/cards_footer.h"

#include <array>
#include <string>
#include <string_view>

#include "common/local_time.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/model/titles.h"

namespace qv {

namespace {

constexpr std::string_view kNoInstant = "—";

std::string instantText(int64_t ms) { return ms > 0 ? formatDateTime(toLocal(ms)) : std::string(kNoInstant); }

// Card row: three equal cards with 20 between them, their labels and the keys a reader's tree
// gives them.
constexpr std::array<std::string_view, 3> kCardLabels{"总计划", "开始时间", "预计结束"};
constexpr std::array<std::string_view, 3> kCardKeys{"card_plan", "card_start", "card_end"};
constexpr int32_t kCardGap = 20;
constexpr int32_t kCardRadius = 9;
// A stacked value needs this height for one line of the normal font. The fullscreen row is too
// short to keep the bottom margin as well, so there the value uses the margin rather than being
// cut off below.
constexpr int32_t kValueLine = 19;

// Footer: five equal buttons with 16 between them.
constexpr int32_t kFooterGap = 16;
constexpr int32_t kFooterCount = 5;
constexpr int32_t kReminderRadius = 10;

struct FooterButton {
  std::string_view id, label;
  ButtonLook look;
  bool enabled;
};

}  // namespace

InfoTexts infoTexts() {
  InfoTexts t{planText(), instantText(st.StartAt), {}};
  t.end = textIs(st.Mode, kModePrecise) && st.PreciseTarget > 0 ? instantText(st.PreciseTarget) : instantText(st.EndAt);
  return t;
}

ReminderColors reminderColors(int64_t level, const Palette& p) {
  constexpr Color kWhite = rgb(255, 255, 255);
  const bool on = level >= 1 && level <= 3;
  if (p.system) return on ? ReminderColors{p.accent, p.onAccent} : ReminderColors{p.card, p.muted};
  switch (level) {
    case 1: return {rgb(0x2A, 0x77, 0xE0), kWhite};
    case 2: return {rgb(0x1F, 0xA6, 0x7F), kWhite};
    case 3: return {rgb(0xD2, 0x3E, 0x68), kWhite};
    default: return {p.card, p.muted};
  }
}

std::array<Rect, 3> infoCardRects(Rect r) {
  const int32_t w = (r.Right - r.Left - 2 * kCardGap) / 3;
  std::array<Rect, 3> out;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t x = r.Left + i * (w + kCardGap);
    out[size_t(i)] = {x, r.Top, x + w, r.Bottom};
  }
  return out;
}

std::array<ReadText, 3> infoCardReadTexts(Rect r) {
  const InfoTexts t = infoTexts();
  const std::array<std::string_view, 3> values{t.plan, t.start, t.end};
  const std::array<Rect, 3> cards = infoCardRects(r);
  std::array<ReadText, 3> out;
  for (size_t i = 0; i < 3; ++i)
    out[i] = {kCardKeys[i], std::string(kCardLabels[i]) + "：" + std::string(values[i]), cards[i]};
  return out;
}

void drawInfoCards(Canvas& c, Rect r) {
  const Palette& p = c.p;
  const InfoTexts t = infoTexts();
  const std::array<std::string_view, 3> values{t.plan, t.start, t.end};
  const std::array<Rect, 3> cards = infoCardRects(r);
  const int32_t stackedTop = r.Top + 33;
  const int32_t stackedBottom = r.Bottom - 8 - stackedTop >= kValueLine ? r.Bottom - 8 : r.Bottom;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t x = cards[size_t(i)].Left, w = cards[size_t(i)].Right - x;
    c.dc.fillRound(cards[size_t(i)], p.card, p.line, kCardRadius);
    // The plan card puts label and value side by side; the others stack them.
    const bool sideBySide = i == 0;
    const Rect label =
        sideBySide ? Rect{x + 15, r.Top + 10, x + 71, r.Bottom - 8} : Rect{x + 15, r.Top + 10, x + w - 15, r.Top + 29};
    const Rect value = sideBySide ? Rect{x + 85, r.Top + 10, x + w - 15, r.Bottom - 8}
                                  : Rect{x + 15, stackedTop, x + w - 15, stackedBottom};
    c.dc.drawText(kCardLabels[size_t(i)], label, FontId::Caption, p.muted, textflags::kLineLeftMiddle);
    c.dc.drawText(values[size_t(i)], value, FontId::Normal, p.text, textflags::kLineMiddleEllipsis);
  }
}

void drawFooterButtons(Canvas& c, Rect r) {
  const bool started = st.Started, running = st.Running;
  const std::array<FooterButton, kFooterCount - 1> buttons{{
      {"start", "开始倒计时", ButtonLook::Primary, canStart()},
      {"pause", "暂停", ButtonLook::Ghost, started && running},
      {"resume", "继续", ButtonLook::Ghost, started && !running && remaining() > 0},
      {"reset", "重置", ButtonLook::Ghost, !noModeChosen()},
  }};
  const int32_t w = (r.Right - r.Left - (kFooterCount - 1) * kFooterGap) / kFooterCount;
  const auto slot = [&](int32_t i) {
    const int32_t x = r.Left + i * (w + kFooterGap);
    return Rect{x, r.Top, x + w, r.Bottom};
  };
  for (int32_t i = 0; i < kFooterCount - 1; ++i) {
    const FooterButton& b = buttons[size_t(i)];
    drawButton(c, b.id, b.label, slot(i), b.look, b.enabled, false);
  }
  // The last slot is the reminder switch, in its level's colours rather than a button look.
  const Rect rr = slot(kFooterCount - 1);
  addHit(c, "reminder", rr, true, {AccessRole::PushButton, std::string(reminderText(st.Reminder))});
  const ReminderColors colors = reminderColors(st.Reminder, c.p);
  c.dc.fillRound(rr, colors.fill, colors.fill, kReminderRadius);
  c.dc.drawText(reminderText(st.Reminder), rr, FontId::Small, colors.text, textflags::kLineCentered);
}

}  // namespace qv
