/*
 * Works out where the compact widget's parts and window lie and which buttons may act, then paints
 * them and describes them to screen readers. The rectangles come from compactLayout, which
 * painting, hit testing, the menu anchor and the access tree share. A mouse or key press updates
 * CompactState and yields a CompactButton; pressCompactButton checks that button against a fresh
 * core state before it clicks the core. Layout and hit testing use unscaled coordinates, while
 * window positions and access rectangles are scaled for the dpi.
 */
#include "host/ui/compact_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "common/clock.h"
#include "common/error.h"
#include "common/local_time.h"
#include "draw/dpi.h"
#include "draw/layout.h"
#include "host/model/countdown_view.h"
#include "host/model/palette.h"

namespace qv::host {

// [SECTION] Layout

namespace {

// Left and top edges belong to the rectangle, right and bottom do not, so an empty rectangle holds
// no point.
bool inside(Rect r, Point p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

constexpr int32_t kButtonLeft = 18, kButtonRight = 96;

}  // namespace

// Vertical positions are mostly fixed and widths follow W. The right margin is 14, which the
// percent, the track and, in a wide enough client, the last cell and card keep.
CompactLayout compactLayout(Rect c) {
  const int32_t W = c.width(), H = c.height();
  // Content right of the buttons starts here.
  constexpr int32_t kContentLeft = 116;
  CompactLayout l{
      .frame = {1, 1, W - 1, H - 1},
      .close = {W - 44, 8, W - 14, 42},
      .start = {kButtonLeft, 16, kButtonRight, 68},
      .pause = {kButtonLeft, 80, kButtonRight, 132},
      .reset = {kButtonLeft, 144, kButtonRight, 196},
      .accentBar = {kContentLeft, 14, kContentLeft + 4, 44},
      .title = {130, 7, W - 48, 48},
      .number = {},
      .unit = {},
      .divider = {},
      .percent = {W - 98, 117, W - 14, 134},
      .track = {kContentLeft, 135, W - 14, 143},
      .card = {},
      .cardLabel = {},
      .cardValue = {},
  };
  // Four cells 7 pixels apart; each one after the first starts 3 pixels early, right of its
  // divider.
  constexpr int32_t kCellGap = 7;
  // 151 is the left edge 116, three gaps of 7 and the right margin 14. With W = 560 a cell is 409
  // / 4 = 102 wide and the last one ends at 116 + 3 * 109 + 102 = 545, inside W - 14 = 546. Below
  // W = 431 the minimum of 70 takes over and the cells pass that margin.
  const int32_t cell = std::max(70, (W - 151) / 4);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t x0 = i == 0 ? kContentLeft : kContentLeft - 3 + i * (cell + kCellGap);
    const int32_t x1 = kContentLeft + i * (cell + kCellGap) + cell;
    l.number[size_t(i)] = {x0, 45, x1, 92};
    l.unit[size_t(i)] = {x0, 90, x1, 116};
    // One pixel wide, starting where the cell before it ends: with cells of 102, the first ends at
    // 218, the divider covers 218 to 219 and the second cell begins at 222.
    if (i > 0) l.divider[size_t(i)] = {x0 - 4, 58, x0 - 3, 109};
  }
  constexpr int32_t kCardGap = 8, kCardInset = 8;
  // 146 is the left edge 116, two gaps of 8 and the right margin 14. The minimum of 110 takes over
  // below W = 476.
  const int32_t card = std::max(110, (W - 146) / 3);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t left = kContentLeft + i * (card + kCardGap), right = left + card;
    l.card[size_t(i)] = {left, 151, right, H - 12};
    l.cardLabel[size_t(i)] = {left + kCardInset, 156, right - kCardInset, 175};
    l.cardValue[size_t(i)] = {left + kCardInset, 173, right - kCardInset, H - 16};
  }
  return l;
}

Rect compactStartRect() { return compactLayout(kCompactClient).start; }
Rect compactPauseRect() { return compactLayout(kCompactClient).pause; }
Rect compactResetRect() { return compactLayout(kCompactClient).reset; }

// The smallest rectangle around the digits, units, percent and track. The first and last number
// cells give its top and sides, and the units and dividers lie between the numbers and the track.
// paintCompactTime clears exactly this area, so whatever it draws has to stay inside.
Rect compactTimeArea(Rect client) {
  const CompactLayout l = compactLayout(client);
  Rect area = l.track;
  for (const Rect& r : {l.number[0], l.number[3], l.percent}) {
    area.Left = std::min(area.Left, r.Left);
    area.Top = std::min(area.Top, r.Top);
    area.Right = std::max(area.Right, r.Right);
    area.Bottom = std::max(area.Bottom, r.Bottom);
  }
  return area;
}

// None gets an empty rectangle, which no point can hit.
Rect compactButtonRect(const CompactLayout& l, CompactButton b) {
  switch (b) {
    case CompactButton::Close: return l.close;
    case CompactButton::Start: return l.start;
    case CompactButton::Pause: return l.pause;
    case CompactButton::Reset: return l.reset;
    case CompactButton::None: return {};
  }
  return {};
}

// The point is in unscaled layout coordinates. Disabled buttons are found too; compactCoreCommand
// turns them away later. Hit testing lays out kCompactClient, so painting matches it only when
// given a client of that size.
CompactButton compactButtonAt(Point p) {
  const CompactLayout l = compactLayout(kCompactClient);
  for (const CompactButton b : {CompactButton::Close, CompactButton::Start, CompactButton::Pause, CompactButton::Reset})
    if (inside(compactButtonRect(l, b), p)) return b;
  return CompactButton::None;
}

bool pressCompact(CompactState& s, Point p) {
  const CompactButton under = compactButtonAt(p);
  // A mouse press hides the focus ring but still moves the focus to the button under it, so a
  // later key press acts from there. A press beside the buttons keeps the focus where it was.
  s.focusShown = false;
  if (under != CompactButton::None) s.focused = under;
  return holdButton(s.pressedButton, under);
}

CompactButton releaseCompact(CompactState& s, Point p) { return releaseButton(s.pressedButton, compactButtonAt(p)); }

// The id of the core button to click, or an empty one when there is nothing to click: the button
// is disabled, or it is Close or None. The pause button stands for two ids, and the enabled check
// has already ruled out a countdown with nothing to resume.
std::string_view compactCoreCommand(CompactButton b, const CoreState& s) {
  if (!compactButtonEnabled(b, s)) return "";
  switch (b) {
    case CompactButton::Reset: return "reset";
    case CompactButton::Start: return "start";
    case CompactButton::Pause: return s.Running ? "pause" : "resume";
    default: return "";
  }
}

Status pressCompactButton(App& app, CompactButton b) {
  // Close has no command in the core, so acting on it is left to the caller.
  if (b == CompactButton::Close || b == CompactButton::None) return {};
  // Read afresh, because the state last painted may be older than the press, and it decides
  // between pause and resume.
  const Result<CoreState> before = app.core->State();
  if (!before) return fail("无法读取倒计时状态：" + before.error().message());
  const std::string_view id = compactCoreCommand(b, *before);
  // A press on a disabled button counts as success and does nothing.
  if (id.empty()) return {};
  if (!app.core->ClickHitForced(id)) {
    const std::string_view verb = id == "start"    ? "开始"
                                  : id == "pause"  ? "暂停"
                                  : id == "resume" ? "继续"
                                                   : "重置";
    // The length is passed along because a string_view need not end in a null character.
    return fail(strf("无法%.*s倒计时", int(verb.size()), verb.data()));
  }
  // The core has handled the click when the press returns.
  if (const Result<CoreState> after = app.core->State()) storeSnapshot(app, *after, nowMs());
  // A failed read after the click is not reported: the core took the click, and only the snapshot
  // stays as it was.
  return {};
}

// [SECTION] Keyboard

bool compactButtonEnabled(CompactButton b, const CoreState& s) {
  // Start and Reset both need one of these three modes. Reset needs nothing more, so it is enabled
  // even before a countdown starts.
  const bool modeChosen = s.Mode == kModeDay || s.Mode == kModeHour || s.Mode == kModePrecise;
  switch (b) {
    case CompactButton::Start: return modeChosen && !s.Started && s.TotalMs > 0;
    // Pause while running; resume while paused with time left, which a finished countdown has not.
    case CompactButton::Pause: return s.Started && (s.Running || s.PausedRemaining > 0);
    case CompactButton::Reset: return modeChosen;
    case CompactButton::Close: return true;
    case CompactButton::None: return false;
  }
  return false;
}

namespace {

// From a button, its place in the Tab order even while it is disabled; from none, before the
// first (after the last going backwards).
CompactButton nextCompactFocus(CompactButton from, bool backwards, const CoreState& s) {
  constexpr auto n = std::ptrdiff_t(std::size(kCompactTabOrder));
  const std::ptrdiff_t at = std::ranges::find(kCompactTabOrder, from) - std::begin(kCompactTabOrder);
  // Going back is a step of n - 1 modulo n, which keeps the index from turning negative: with n =
  // 4, from 0 it gives (0 + 3) % 4 = 3.
  const std::ptrdiff_t step = backwards ? n - 1 : 1;
  // With no button focused, the start is chosen so that the first step lands on an end of the
  // order: with n = 4, forwards (3 + 1) % 4 = 0, backwards (0 + 3) % 4 = 3.
  std::ptrdiff_t i = at == n ? (backwards ? 0 : n - 1) : at;
  // The nth step comes back to the starting button, so the focus stays there when no other is
  // enabled.
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    i = (i + step) % n;
    if (compactButtonEnabled(kCompactTabOrder[size_t(i)], s)) return kCompactTabOrder[size_t(i)];
  }
  return CompactButton::None;
}

}  // namespace

// Gives the button to act on, or None when the key only moved the focus. Press returns the focused
// button even while it is disabled; pressCompactButton ignores it then.
CompactButton compactKey(CompactState& s, const CoreState& core, CompactKey key) {
  switch (key) {
    case CompactKey::Tab:
    case CompactKey::ShiftTab:
      s.focused = nextCompactFocus(s.focused, key == CompactKey::ShiftTab, core);
      s.focusShown = true;
      return CompactButton::None;
    case CompactKey::Press:
      // Brings the ring back if a mouse press had hidden it.
      if (s.focused != CompactButton::None) s.focusShown = true;
      return s.focused;
    case CompactKey::Escape: return CompactButton::Close;
  }
  return CompactButton::None;
}

// The focus itself is kept while its button is disabled; only the ring goes, and it returns once
// the button is enabled again.
CompactButton compactRing(const CompactState& s, const CoreState& core) {
  return s.focusShown && compactButtonEnabled(s.focused, core) ? s.focused : CompactButton::None;
}

// Opens the menu under the focused button, whether or not its ring is shown. Without an enabled
// one it opens just inside the frame's corner, at 1 + 12 = 13 both ways. The point is unscaled.
Point compactMenuAnchor(const CompactState& s, const CoreState& core) {
  constexpr int32_t kInset = 12;
  const CompactLayout l = compactLayout(kCompactClient);
  const CompactButton focused = compactButtonEnabled(s.focused, core) ? s.focused : CompactButton::None;
  if (focused == CompactButton::None) return {l.frame.Left + kInset, l.frame.Top + kInset};
  const Rect r = compactButtonRect(l, focused);
  return {r.Left, r.Bottom};
}

// Only moves the corner; keeping the result on a screen is a separate step.
Point nudgedPosition(Rect w, CompactNudge d, int32_t dpi) {
  const int32_t step = scaleForDpi(kNudgeStep, dpi);
  switch (d) {
    case CompactNudge::Left: return {w.Left - step, w.Top};
    case CompactNudge::Right: return {w.Left + step, w.Top};
    case CompactNudge::Up: return {w.Left, w.Top - step};
    case CompactNudge::Down: return {w.Left, w.Top + step};
  }
  return {w.Left, w.Top};
}

// A bar that rounds to at least one pixel is drawn at least 8 wide, so early progress can be seen.
// On a track of 430, 0.01 gives 4.3, then 4, then 8, while 0.001 rounds to 0 and draws nothing.
// The result is not capped, so progress must not exceed 1.
int32_t compactProgressFill(int32_t trackWidth, double progress) {
  constexpr int32_t kMinBar = 8;
  const auto f = int32_t(std::lround(trackWidth * progress));
  return f > 0 ? std::max(f, kMinBar) : 0;
}

// [SECTION] Paint

void paintCompactTime(Painter& p, Rect client, const CoreState& s, int64_t rem) {
  constexpr int32_t kTrackRadius = 5;
  const Palette pal = paletteFor(s);
  const CompactLayout l = compactLayout(client);
  // Clears the old digits and bar first, so the time can be repainted without the rest of the
  // widget.
  p.fillCell(compactTimeArea(client), pal.panel);

  const TimeUnits u = splitRemaining(rem);
  const int64_t values[] = {u.Days, u.Hours, u.Minutes, u.Seconds};
  const std::string_view units[] = {"天", "小时", "分钟", "秒"};
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) p.fillCell(l.divider[i], pal.line);
    p.drawText(twoDigits(values[i]), l.number[i], CompactFont::Digits, pal.text, hosttext::kCentered);
    p.drawText(units[i], l.unit[i], CompactFont::Units, pal.muted2, hosttext::kCentered);
  }

  // Taken from the same remaining time as the digits, so the percent and the bar match them.
  const double progress = progressValue(rem, s);
  p.drawText(strf("%.1f%%", 100 * progress), l.percent, CompactFont::Percent, pal.muted, hosttext::kRightAligned);
  p.fillRound(l.track, pal.track, pal.track, kTrackRadius);
  if (const int32_t f = compactProgressFill(l.track.width(), progress); f > 0)
    p.fillRound({l.track.Left, l.track.Top, l.track.Left + f, l.track.Bottom}, pal.accent, pal.accent, kTrackRadius);
}

namespace {
constexpr int32_t kButtonRadius = 12;

// A finished countdown is started but not running, so it shows the resume label too, greyed out by
// compactButtonEnabled.
std::string_view pauseLabel(const CoreState& s) { return s.Started && !s.Running ? "继续" : "暂停"; }
}  // namespace

void paintCompact(Painter& p, Rect client, const CoreState& s, int64_t rem, CompactButton pressed, CompactButton ring) {
  constexpr int32_t kPanelRadius = 24, kCardRadius = 8;
  constexpr double kResetPressedMix = 0.32;
  const Palette pal = paletteFor(s);
  const CompactLayout l = compactLayout(client);
  const auto label = [&](std::string_view text, Rect r, Color color) {
    p.drawText(text, r, CompactFont::Button, color, hosttext::kCentered);
  };
  const Color onAccent = textOnAccent(pal, pal.accent);

  // The whole client is filled before the rounded frame, which leaves the corners and the
  // outermost pixel uncovered.
  p.fillCell(client, pal.panel);
  p.fillRound(l.frame, pal.panel, pal.line, kPanelRadius);
  // Under its button, which covers the ring's inside; round like the buttons, the cross too.
  if (ring != CompactButton::None)
    paintFocusRing(p, compactButtonRect(l, ring), kButtonRadius, hostFocusRingColor(pal), pal.panel);

  if (!compactButtonEnabled(CompactButton::Start, s)) {
    p.fillRound(l.start, pal.card2, pal.line, kButtonRadius);
    label("开始", l.start, pal.disabled);
  } else {
    p.fillRound(l.start, pal.accent, pal.accent, kButtonRadius);
    label("开始", l.start, onAccent);
  }
  const std::string_view pauseText = pauseLabel(s);
  if (compactButtonEnabled(CompactButton::Pause, s)) {
    p.fillRound(l.pause, pal.accent, pal.accent, kButtonRadius);
    label(pauseText, l.pause, onAccent);
  } else {
    p.fillRound(l.pause, pal.card2, pal.line, kButtonRadius);
    label(pauseText, l.pause, pal.disabled);
  }
  if (pressed == CompactButton::Reset) {
    const Rect r = l.reset;
    const Color held = pressedFill(pal, pal.accentSoft, pal.accent, kResetPressedMix);
    // Drawn one pixel in on each side, with the radius cut from 12 to 11 so the corners stay
    // parallel to the button's usual outline.
    p.fillRound({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, held, pal.accent, kButtonRadius - 1);
  } else {
    p.fillRound(l.reset, pal.accentSoft, pal.line, kButtonRadius);
  }
  label("重置", l.reset, pal.text);

  p.fillCell(l.accentBar, pal.accent);
  p.drawText(goalTitle(s), l.title, CompactFont::Title, pal.text, hosttext::kLeftEllipsis);
  p.drawText("×", l.close, CompactFont::Title, pal.muted, hosttext::kCentered);

  // Needs the panel painted already, since it clears its own area again before drawing.
  paintCompactTime(p, client, s, rem);

  const std::string_view cardLabels[] = {"总计划", "开始时间", "预计结束"};
  const std::string cardValues[] = {planText(s), shortTime(s.StartAt), shortTime(s.EndAt)};
  for (size_t i = 0; i < 3; ++i) {
    p.fillRound(l.card[i], pal.card2, pal.line, kCardRadius);
    p.drawText(cardLabels[i], l.cardLabel[i], CompactFont::CardLabel, pal.muted2, hosttext::kCentered);
    p.drawText(cardValues[i], l.cardValue[i], CompactFont::CardValue, pal.text, hosttext::kCenteredEllipsis);
  }
}

// [SECTION] What a screen reader is told

AccessTree compactAccessTree(const CompactState& c, const CoreState& s, int64_t rem, int32_t dpi, bool hasKeyboard) {
  // Nodes are the buttons in Tab order, followed by one text node for the time. Rectangles are
  // laid out unscaled and then scaled for the dpi.
  const CompactLayout l = compactLayout(kCompactClient);
  const auto name = [&s](CompactButton b) -> std::string_view {
    switch (b) {
      case CompactButton::Start: return "开始";
      case CompactButton::Pause: return pauseLabel(s);
      case CompactButton::Reset: return "重置";
      default: return kCompactCloseName;
    }
  };
  AccessTree tree;
  for (const CompactButton b : kCompactTabOrder) {
    // Read before the push, so the size is the index this button's node is about to get.
    if (hasKeyboard && b == c.focused) tree.focused = int32_t(tree.nodes.size());
    tree.nodes.push_back({.role = AccessRole::PushButton,
                          .name = std::string(name(b)),
                          .r = scaleRect(compactButtonRect(l, b), dpi),
                          .enabled = compactButtonEnabled(b, s),
                          .key = std::string(compactButtonKey(b))});
  }
  const int64_t seconds = rem / 1000;  // as the numbers show it
  const RunState state = runStateOf(s);
  // Before a start the text is just the remaining time; otherwise it also takes in the run state.
  tree.nodes.push_back({.role = AccessRole::StaticText,
                        .name = state == RunState::Idle ? remainingText(seconds) : countdownStatus(state, seconds),
                        .r = scaleRect(compactTimeArea(kCompactClient), dpi)});
  return tree;
}

namespace {
// One table serves both directions, so a button's key in the access tree leads back to the same
// button.
constexpr std::pair<CompactButton, std::string_view> kCompactKeys[] = {
    {CompactButton::Start, "start"}, {CompactButton::Pause, "pause"}, {CompactButton::Reset, "reset"},
    {CompactButton::Close, "close"}};
}  // namespace

std::string_view compactButtonKey(CompactButton b) { return keyOfButton(kCompactKeys, b); }

CompactButton compactButtonOfKey(std::string_view key) { return buttonOfKey(kCompactKeys, key, CompactButton::None); }

// [SECTION] Placement

namespace {

// A widget larger than the core window sticks out equally on both sides, give or take a pixel of
// rounding.
Point centredOn(Rect core, Rect size) {
  return {core.Left + (core.width() - size.width()) / 2, core.Top + (core.height() - size.height()) / 2};
}

// Rectangles that only share an edge do not meet.
bool meets(Rect a, Rect b) { return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom; }

}  // namespace

Rect compactWindowSize(int32_t dpi) { return scaleRect(kCompactClient, dpi); }

Rect movedTo(Rect r, Point at) { return {at.X, at.Y, at.X + r.width(), at.Y + r.height()}; }

namespace {

// The work area a widget at `w` is kept in: the one it covers most, else the nearest by centre.
const Rect* keepingArea(Rect w, std::span<const Rect> workAreas) {
  // Callers take null as a reason to leave the position alone.
  if (workAreas.empty()) return nullptr;
  const auto covered = [&w](const Rect& a) {
    // Each side is cut off at zero before multiplying; otherwise two negative overlaps would give
    // a positive area for a screen the widget does not touch.
    const int64_t dx = std::max(0, std::min(w.Right, a.Right) - std::max(w.Left, a.Left));
    const int64_t dy = std::max(0, std::min(w.Bottom, a.Bottom) - std::max(w.Top, a.Top));
    return dx * dy;
  };
  // Compares doubled centres, which avoids halving: for an area from 0 to 1920 and a widget from
  // 2000 to 2560, 1920 - 4560 = -2640 is twice the real offset. The order of distances is
  // unchanged. The sums are widened to 64 bits before they are squared.
  const auto distance = [&w](const Rect& a) {
    const int64_t dx = int64_t(a.Left) + a.Right - w.Left - w.Right;
    const int64_t dy = int64_t(a.Top) + a.Bottom - w.Top - w.Bottom;
    return dx * dx + dy * dy;
  };
  const Rect& most = *std::ranges::max_element(workAreas, {}, covered);
  // If even the best area covers nothing, none does, and the nearest is taken. On a tie the
  // earlier area in the list wins.
  return covered(most) > 0 ? &most : &*std::ranges::min_element(workAreas, {}, distance);
}

// The least move that puts `w` wholly inside `area`; its top-left corner wins when `w` is larger.
Point insideArea(Rect w, Rect area) {
  // In an area from 0 to 1920, a widget 560 wide at 1500 goes to min(1500, 1360) = 1360. In an
  // area only 500 wide the inner value is at most -60, and the outer max brings it back to the
  // left edge 0.
  return {std::max(area.Left, std::min(w.Left, area.Right - w.width())),
          std::max(area.Top, std::min(w.Top, area.Bottom - w.height()))};
}

}  // namespace

Point keptOnScreen(Rect w, std::span<const Rect> workAreas) {
  const Rect* area = keepingArea(w, workAreas);
  return area ? insideArea(w, *area) : Point{w.Left, w.Top};
}

Point compactPlacement(Point wanted, Rect core, std::span<const Rect> workAreas, int32_t dpi) {
  const Rect size = compactWindowSize(dpi);
  const Rect widget = movedTo(size, wanted);
  // A place no screen shows any more (a monitor removed, a lower resolution) is forgotten: the
  // widget opens over the core window instead.
  if (std::ranges::any_of(workAreas, [&widget](const Rect& a) { return meets(widget, a); }))
    return keptOnScreen(widget, workAreas);
  // The centred place is kept on screen as well, because the core window may itself lie partly or
  // wholly outside the work areas.
  return keptOnScreen(movedTo(size, centredOn(core, size)), workAreas);
}

// A saved position goes through the same check as the centred one, so it is used only while some
// work area still meets it.
Point compactOpeningPosition(const AddonConfig& cfg, Rect core, std::span<const Rect> workAreas, int32_t dpi) {
  const Point wanted = cfg.HasPos ? Point{cfg.CompactX, cfg.CompactY} : centredOn(core, compactWindowSize(dpi));
  return compactPlacement(wanted, core, workAreas, dpi);
}

// The axes snap on their own, so a widget can settle in a corner. With a distance of 16, a widget
// 560 wide at 1350 ends at 1910; an area ending at 1920 is 10 away, so it moves to 1360. Right and
// bottom are tested last and win when both sides are near.
Point snapToWorkArea(Rect w, Rect work, int32_t dpi) {
  const int32_t distance = scaleForDpi(kSnapDistance, dpi);
  const auto near = [distance](int32_t a, int32_t b) { return std::abs(a - b) <= distance; };
  Point at{near(w.Left, work.Left) ? work.Left : w.Left, near(w.Top, work.Top) ? work.Top : w.Top};
  if (near(w.Right, work.Right)) at.X = work.Right - w.width();
  if (near(w.Bottom, work.Bottom)) at.Y = work.Bottom - w.height();
  return at;
}

Point settledPosition(Rect widget, std::span<const Rect> workAreas, int32_t dpi) {
  const Rect* area = keepingArea(widget, workAreas);
  if (!area) return {widget.Left, widget.Top};
  // Snapping moves only edges that are already near, so a widget hanging far over an edge still
  // has to be pulled in. Both steps use the same area and cannot work against each other.
  return insideArea(movedTo(widget, snapToWorkArea(widget, *area, dpi)), *area);
}

Rect parkedCoreRect(Rect core) {
  constexpr int32_t kParkedAt = -32000;
  constexpr int32_t kMinSide = 100;
  // Too small to be given back usefully: the size of the core's canvas.
  const int32_t w = core.width() < kMinSide ? normalW : core.width();
  // Each side is judged alone: a core of 80 by 600 is parked with normalW and its own 600.
  const int32_t h = core.height() < kMinSide ? normalH : core.height();
  return {kParkedAt, kParkedAt, kParkedAt + w, kParkedAt + h};
}

// Each entry carries its current setting. A new choice needs an entry here, a larger array and a
// case in toggleWidgetChoice.
std::array<WidgetMenuItem, 3> widgetMenu(const AddonConfig& cfg) {
  return {{{WidgetChoice::Translucent, "鼠标移开时半透明", cfg.Translucent},
           {WidgetChoice::Locked, "锁定位置", cfg.Locked},
           {WidgetChoice::FinishSound, "结束时提示音", cfg.FinishSound}}};
}

// Changes only the settings in memory; storing them and updating the window are up to the caller.
void toggleWidgetChoice(AddonConfig& cfg, WidgetChoice choice) {
  switch (choice) {
    case WidgetChoice::Translucent: cfg.Translucent = !cfg.Translucent; break;
    case WidgetChoice::Locked: cfg.Locked = !cfg.Locked; break;
    case WidgetChoice::FinishSound: cfg.FinishSound = !cfg.FinishSound; break;
  }
}

// The pointer over the widget makes it fully opaque (255) even when translucency is on.
uint8_t widgetAlpha(const AddonConfig& cfg, bool pointerOver) {
  return cfg.Translucent && !pointerOver ? kTranslucentAlpha : 255;
}

}  // namespace qv::host
