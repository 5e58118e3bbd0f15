// The compact widget without the platform: its layout, buttons and paint, what a click asks of
// the core, where it opens, where a drop snaps to and where the core window is parked meanwhile.
// The window is in compact_win32.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "draw/accessible.h"
#include "draw/painter.h"
#include "host/config/addon_config.h"
#include "host/model/core_state.h"
#include "host/ui/app.h"
#include "host/ui/draw_helpers.h"

namespace qv::host {

// ---- Layout ----

inline constexpr int32_t kCompactW = 620, kCompactH = 220;
inline constexpr Rect kCompactClient{0, 0, kCompactW, kCompactH};

// Every rectangle of the widget for a client area, in client pixels at 96 DPI (half-open); the
// window scales them (draw/dpi.h).
struct CompactLayout {
  Rect frame;  // the rounded panel
  Rect close, start, pause, reset;
  Rect accentBar, title;
  std::array<Rect, 4> number, unit;  // days, hours, minutes, seconds
  std::array<Rect, 4> divider;       // left of each cell; none before the first (empty)
  Rect percent, track;
  std::array<Rect, 3> card, cardLabel, cardValue;  // plan, start time, expected end
};
CompactLayout compactLayout(Rect client);
Rect compactStartRect();
Rect compactPauseRect();
Rect compactResetRect();
// Everything one more second can change while the snapshot stays the same: the four numbers,
// the percentage and the progress bar.
Rect compactTimeArea(Rect client);

// A button's rectangle in a layout; empty for none.
Rect compactButtonRect(const CompactLayout& l, CompactButton b);
// The button under a client point, tested close, start, pause, reset; none elsewhere.
CompactButton compactButtonAt(Point p);

// A press over a button holds it (true: capture the mouse); a release ends the hold and gives the
// button to act on, only when the release is over the button that was pressed. A press hides the
// focus ring, and the keyboard goes on from a pressed button.
bool pressCompact(CompactState& s, Point p);
CompactButton releaseCompact(CompactState& s, Point p);

// The core's footer button a widget button presses for a snapshot; empty when the click does
// nothing to the core (close, and any button compactButtonEnabled calls unavailable).
std::string_view compactCoreCommand(CompactButton b, const CoreState& s);

// Presses the core's footer button for a widget button, chosen from the core's state read right
// before, even while the core draws it disabled; then the state the core holds after it becomes
// the widget's snapshot. An error when the core cannot be read or the press does not take;
// nothing to ask (close, start while started) is none.
Status pressCompactButton(App& app, CompactButton b);

// The progress bar's length on the track: the elapsed share rounded, at least 8 pixels when any;
// 0 draws no bar.
int32_t compactProgressFill(int32_t trackWidth, double progress);

// ---- Keyboard ----

// The buttons Tab reaches, in reading order: the column of actions from the top, then close.
inline constexpr CompactButton kCompactTabOrder[] = {CompactButton::Start, CompactButton::Pause, CompactButton::Reset,
                                                     CompactButton::Close};
// Whether a button does something for a snapshot, exactly when the core's footer button it
// presses would: start for a mode chosen with a length and not started, pause while running and
// resume while paused with time left (not once finished), reset while a mode is chosen; close
// always. (The core's start also wants its selected tab to be the mode's, which the host's tab
// watch keeps so.)
bool compactButtonEnabled(CompactButton b, const CoreState& s);

enum class CompactKey : uint8_t { Tab, ShiftTab, Press, Escape };
// A key on the widget. Tab (Shift+Tab) moves the focus to the next (previous) enabled button in
// kCompactTabOrder, round at the ends, from none to the first (last), and shows the ring. Enter
// or Space gives the focused button, to act on as a click on it; Escape gives close. None when
// there is nothing to act on.
CompactButton compactKey(CompactState& s, const CoreState& core, CompactKey key);
// The button the focus ring goes round: the focused one, while a key was used since the last
// click and the button is enabled; none otherwise.
CompactButton compactRing(const CompactState& s, const CoreState& core);

// Where the widget's menu opens when a key asks for it (Shift+F10, the menu key), in client pixels
// at 96 DPI: under the focused button's left edge, or the panel's top-left corner inside its rim
// while no enabled button has the focus.
Point compactMenuAnchor(const CompactState& s, const CoreState& core);

// Ctrl+arrows move the widget a step, then it snaps to the work area as a drop does; a step is
// longer than the snap distance, so it can leave an edge it snapped to.
enum class CompactNudge : uint8_t { Left, Right, Up, Down };
inline constexpr int32_t kNudgeStep = 24;
// The widget's top-left corner a step from `widget` (screen pixels), the step scaled for `dpi`.
Point nudgedPosition(Rect widget, CompactNudge d, int32_t dpi);

enum class CompactFont : uint8_t { Title, Digits, Units, Percent, CardLabel, CardValue, Button };
inline constexpr HostFont kCompactFonts[] = {{-16, 600}, {-29, 700}, {-12, 400}, {-13, 600},
                                             {-11, 400}, {-12, 600}, {-14, 600}};
// `rem` is the remaining time of the tick that took `s`; `ring` the button with the focus ring.
void paintCompact(Painter& p, Rect client, const CoreState& s, int64_t rem, CompactButton pressed,
                  CompactButton ring = CompactButton::None);
// The part of paintCompact inside compactTimeArea, over a plain panel: all a repaint of that area
// needs.
void paintCompactTime(Painter& p, Rect client, const CoreState& s, int64_t rem);

// ---- What a screen reader is told ----

// The close button's name: it shows only a cross, and it brings the countdown window back.
inline constexpr std::string_view kCompactCloseName = "退出紧凑模式";
// The widget's nodes at `dpi`, on the rectangles its clicks are tested on: the buttons in Tab
// order, named as drawn and unavailable where drawn disabled, the focused one focused while the
// widget has the keyboard; then the time left, in the notification area's words ("剩余 …",
// "已暂停 · 剩余 …", "已结束"; the time alone before a start).
// Each button's node carries its key (compactButtonKey), by which a screen reader's press finds it.
AccessTree compactAccessTree(const CompactState& c, const CoreState& s, int64_t rem, int32_t dpi, bool hasKeyboard);
std::string_view compactButtonKey(CompactButton b);
// The button of a node's key; None for any other.
CompactButton compactButtonOfKey(std::string_view key);

// ---- Placement ----

// The widget's window at `dpi`: kCompactClient scaled.
Rect compactWindowSize(int32_t dpi);
// A rectangle of `r`'s size with its top-left corner at `at`.
Rect movedTo(Rect r, Point at);
// The top-left corner that puts a widget at `widget` (screen pixels) wholly inside one work area:
// the one it covers most, else the nearest; the area's top-left corner wins when the widget is
// larger. Unmoved with no work area known.
Point keptOnScreen(Rect widget, std::span<const Rect> workAreas);
// Where a widget of `dpi` wanted at `wanted` (its top-left corner) goes: kept on screen while it
// meets one of the work areas; else centred on the core window, kept on screen from there. With no
// work area known, centred on the core window.
Point compactPlacement(Point wanted, Rect core, std::span<const Rect> workAreas, int32_t dpi);
// Where the widget opens: compactPlacement of the stored position (physical pixels, whatever the
// DPI), else of the core's centre.
Point compactOpeningPosition(const AddonConfig& cfg, Rect core, std::span<const Rect> workAreas, int32_t dpi);

// A widget dropped at `widget` moves to a work-area edge within 18 pixels (at 96 DPI, scaled for
// `dpi`) of it; the right and bottom edges win over the left and top ones.
inline constexpr int32_t kSnapDistance = 18;
static_assert(kNudgeStep > kSnapDistance, "a step of the keyboard leaves an edge the widget snapped to");
Point snapToWorkArea(Rect widget, Rect work, int32_t dpi);
// Where a drop or a keyboard step at `widget` ends: snapped to the edges of the work area the widget
// is kept in (keptOnScreen's), then wholly inside it. A step toward an edge the widget touches
// therefore leaves it where it was.
Point settledPosition(Rect widget, std::span<const Rect> workAreas, int32_t dpi);

// Where the core window waits while the widget stands in for it: off every screen, its size
// kept unless it is too small to be given back usefully.
Rect parkedCoreRect(Rect core);

// ---- The widget's menu ----

// The choices of the widget's right-click menu, each a checked item stored in the add-on file.
enum class WidgetChoice : uint8_t { Translucent = 1, Locked, FinishSound };
struct WidgetMenuItem {
  WidgetChoice choice;
  std::string_view text;
  bool checked;
};
std::array<WidgetMenuItem, 3> widgetMenu(const AddonConfig& cfg);
void toggleWidgetChoice(AddonConfig& cfg, WidgetChoice choice);

// The widget's opacity: about 60 % while translucent and the pointer is away, else opaque.
inline constexpr uint8_t kTranslucentAlpha = 153;
uint8_t widgetAlpha(const AddonConfig& cfg, bool pointerOver);

}  // namespace qv::host
