// Where the core's logical canvas lands on the X screen, where its regions are, and its colours
// as screenshots read them. Region positions come from drawing the same screen natively, so the
// tests carry no copied coordinates.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "contract/memory.h"
#include "core/canvas/canvas_size.h"
#include "core/model/text_store.h"
#include "draw/basics.h"
#include "draw/recording_painter.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {

// Windows colours are 0x00BBGGRR; screenshots read 0xRRGGBB.
inline uint32_t screenRgb(Color c) {
  const Channels ch = crRGB(c);
  return uint32_t(ch.r) << 16 | uint32_t(ch.g) << 8 | ch.b;
}

// The screen pixel of a logical point of the window's canvas.
inline Point logicalToScreen(const WindowInfo& w, Point logical, bool fullscreen = false) {
  const Rect r = logicalToClient({logical.X, logical.Y, logical.X + 1, logical.Y + 1}, w.clientW, w.clientH,
                                 logicalSize(fullscreen));
  return {w.originX + r.Left, w.originY + r.Top};
}

inline Point centre(Rect r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The screen the core shows, as far as region positions depend on it.
struct View {
  std::string_view tab = kModeDay;
  bool settings = false;
};

// Draws the frame natively for a model in `s` and the given view; the hit list is left in the
// core's `hits` of this process.
RecordingPainter drawNatively(const State& s, const View& v);

// The logical rectangle of a region of a fresh core's screen; the last one drawn wins, as in the
// core's own lookup. A missing region fails the test.
Rect regionOf(std::string_view id, const View& v = {});

// The screen pixel at the centre of a region of the core window `w`.
inline Point screenOfRegion(const WindowInfo& w, std::string_view id, const View& v = {}) {
  return logicalToScreen(w, centre(regionOf(id, v)));
}

// The screen point of the core's notification-area icon in the standalone tray Wine shows when
// the desktop has none (the core's icon is its first); none when there is no tray.
std::optional<Point> trayIcon();

// The keyboard's stops on the main page with the day module open, in the order a user meets them:
// with no length chosen, and with one chosen (start and reset take the keys then too).
inline const std::vector<std::string_view> kMainStops{
    "theme_0", "theme_1", "theme_2", "theme_3", "compact", "topmost", "fullscreen", "settings", "tab_day", "tab_hour",
    "tab_precise", "edit_day", "day_0", "day_7", "day_15", "day_30", "day_60", "day_100", "date_planner", "reminder"};
inline const std::vector<std::string_view> kMainStopsChosen{
    "theme_0", "theme_1", "theme_2", "theme_3", "compact", "topmost", "fullscreen", "settings", "tab_day",
    "tab_hour", "tab_precise", "edit_day", "day_0", "day_7", "day_15", "day_30", "day_60", "day_100",
    "date_planner", "start", "reset", "reminder"};

// The number of Tab presses from `from` (none: no focus yet) to `to` among `stops`.
int tabsBetween(const std::vector<std::string_view>& stops, std::string_view from, std::string_view to);

}  // namespace qv::e2e
