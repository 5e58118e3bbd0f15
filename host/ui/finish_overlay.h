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

// The card centred on the covered bounds: kFinishCardW x kFinishCardH, narrower or lower on a
// small cover but never below 260 x 100; pixels at 96 DPI, scaled for `dpi`.
inline constexpr int32_t kFinishCardW = 420, kFinishCardH = 130;
Rect finishCardRect(Rect bounds, int32_t dpi);

// What placing the overlay over `bounds` does: nothing (none) when it already lies there,
// otherwise the card's rectangle, with the bounds recorded as placed.
std::optional<Rect> placeFinish(FinishState& s, Rect bounds, int32_t dpi);

// Clears the overlay in the record and arms the reset hint when the overlay was up and the
// finished countdown is still there (started, at zero); true when armed.
bool dismissFinishState(App& app);

enum class FinishCardFont : uint8_t { Title, Note };
inline constexpr HostFont kFinishCardFonts[] = {{-28, 700}, {-13, 400}};
// The card keeps its own colour whatever the core's theme; in high contrast the highlight colours.
inline constexpr Color kFinishCardColor = 0xE05B5E;
inline constexpr Color kFinishCardInk = 0xFFFFFF;
void paintFinishCard(Painter& p, Rect client);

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
