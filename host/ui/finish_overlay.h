// The finish overlay and the reset hint, without the platform: what the veil covers, where the
// card and the hint go, when they move, what they draw. The windows are in finish_win32.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "draw/accessible.h"
#include "draw/painter.h"
#include "host/ui/app.h"
#include "host/ui/draw_helpers.h"
#include "host/setup/arguments.h"

namespace qv::host {

// ---- Finish overlay ----

// The screen rectangles the veil may cover; `widget` is set only in compact mode while the
// widget window exists.
struct FinishTargets {
  std::optional<Rect> widget;
  bool coreFullscreen = false;
  Rect monitor;  // whole monitor nearest the core window, taskbar included
  Rect core;     // the core window
};
Rect finishBounds(const FinishTargets& t);

// The card centred on the covered bounds: kFinishCardW x kFinishCardH, narrower on a small cover
// but never below 260 wide, and never lower (its buttons need the height); pixels at 96 DPI,
// scaled for `dpi`.
inline constexpr int32_t kFinishCardW = 420, kFinishCardH = 130;
Rect finishCardRect(Rect bounds, int32_t dpi);

// What placing the overlay over `bounds` does: nothing (none) when it already lies there,
// otherwise the card's rectangle, with the bounds recorded as placed.
std::optional<Rect> placeFinish(FinishState& s, Rect bounds, int32_t dpi);

// Clears the overlay in the record and arms the reset hint when the overlay was up and the
// finished countdown is still there (started, at zero); true when armed.
bool dismissFinishState(App& app);

// The card's parts in client pixels at 96 DPI: the title, the goal that finished, the two snooze
// buttons side by side in the middle, and what to do.
struct FinishCardLayout {
  Rect title, goal, snooze5, snooze15, note;
};
FinishCardLayout finishCardLayout(Rect client);
Rect finishButtonRect(const FinishCardLayout& l, FinishButton b);
// The button under a client point; none elsewhere on the card.
FinishButton finishButtonAt(Rect client, Point p);

inline constexpr std::string_view kFinishTitle = "倒计时结束";
inline constexpr std::string_view kFinishNote = "按 Esc 或点击其他位置关闭";
// As drawn, which is also what a screen reader says.
std::string_view finishButtonText(FinishButton b);
int64_t snoozeMinutes(FinishButton b);
// What a snooze starts: a new deadline that many minutes from now, as `--for` does.
CountdownCommand snoozeCommand(int64_t minutes);

// The buttons Tab reaches, in reading order.
inline constexpr FinishButton kFinishTabOrder[] = {FinishButton::Snooze5, FinishButton::Snooze15};
enum class FinishKey : uint8_t { Tab, ShiftTab, Enter, Space, Escape };
// What a key or a click on the card asks for: nothing more (a focus move), the card gone, or a
// snooze of `button`.
enum class FinishAct : uint8_t { None, Dismiss, Snooze };
struct FinishAction {
  FinishAct act = FinishAct::None;
  FinishButton button = FinishButton::None;
  friend bool operator==(const FinishAction&, const FinishAction&) = default;
};
// Tab (Shift+Tab) moves the focus round kFinishTabOrder, from none to the first (last), and shows
// the ring; Enter and Space press the focused button; Escape, and Enter with no button focused,
// dismiss the card.
FinishAction finishKey(FinishState& s, FinishKey key);
// A press on a button holds it (true: capture the mouse) and hides the ring; a release over the
// held button snoozes, elsewhere it does nothing; a click with no button held dismisses the card.
bool pressFinishCard(FinishState& s, Rect client, Point p);
FinishAction releaseFinishCard(FinishState& s, Rect client, Point p);
// The button the focus ring goes round: the focused one while a key was used since the last click.
FinishButton finishRing(const FinishState& s);

enum class FinishCardFont : uint8_t { Title, Note, Button };
inline constexpr HostFont kFinishCardFonts[] = {{-28, 700}, {-13, 400}, {-14, 600}};
// The card keeps its own colour whatever the core's theme; in high contrast the highlight colours.
inline constexpr Color kFinishCardColor = 0xE05B5E;
inline constexpr Color kFinishCardInk = 0xFFFFFF;
// `goal` is the finished countdown's title; `pressed` is drawn held, `ring` with the focus ring.
void paintFinishCard(Painter& p, Rect client, std::string_view goal, FinishButton pressed = FinishButton::None,
                     FinishButton ring = FinishButton::None);
// What a screen reader is told of the card at `dpi`, on the rectangles its clicks are tested on:
// the title, the goal and what to do as texts, then the buttons as drawn, the focused one focused
// while the card has the keyboard. Each button's node carries its key (finishButtonKey).
AccessTree finishAccessTree(const FinishState& s, Rect client, std::string_view goal, int32_t dpi, bool hasKeyboard);
std::string_view finishButtonKey(FinishButton b);
FinishButton finishButtonOfKey(std::string_view key);

// ---- Reset hint ----

inline constexpr int32_t kResetHintW = 286, kResetHintH = 32;

struct HintPlacement {
  Rect rect;
  bool topmost = false;
  int32_t dpi = 96;  // what the hint is sized and drawn for
  friend bool operator==(const HintPlacement&, const HintPlacement&) = default;
};
// Centred 8 pixels above the compact widget, top-most. Sizes and gaps in pixels at 96 DPI,
// scaled for `dpi`.
HintPlacement hintAboveWidget(Rect widget, int32_t dpi);
// The DPI that what sits over the core's drawing is sized for, from the core window's DPI and its
// client size in pixels (fullscreen: the wide canvas): the drawing's scale where that is smaller,
// as in a window cut to a work area smaller than its DPI's size.
int32_t overDrawingDpi(int32_t windowDpi, int32_t clientW, int32_t clientH, bool fullscreen);
// Centred 6 pixels above the top centre of the core's reset button (screen pixels); top-most as
// the core window is; `dpi` from overDrawingDpi.
HintPlacement hintAboveReset(Point resetTopCentre, bool coreTopMost, int32_t dpi);
// What placing the hint does: nothing (none) when it already lies there alike, otherwise the
// placement, recorded as shown and placed.
std::optional<HintPlacement> placeResetHint(ResetHintState& s, HintPlacement where);

enum class ResetHintFont : uint8_t { Text };
inline constexpr HostFont kResetHintFonts[] = {{-12, 500}};
// What the hint says; its window is named by it too.
inline constexpr std::string_view kResetHintText = "倒计时已结束 · 请先点击「重置」";
void paintResetHint(Painter& p, Rect client, const CoreState& s);
// What a screen reader is told of the hint: its text over the whole client.
AccessTree resetHintAccessTree(Rect client);

}  // namespace qv::host
