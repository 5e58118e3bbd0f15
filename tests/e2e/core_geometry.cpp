/*
 * Draws the core's frame inside the test process and finds regions by id in the hit list this
 * leaves behind. Drawing goes through the core's globals, so each lookup replaces the model and
 * view set by an earlier draw. The tray's place comes from X tools instead, and Tab distances from
 * list positions.
 */
#include "tests/e2e/core_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/canvas/palette.h"
#include "core/model/shared.h"
#include "core/screens/screens.h"
#include "core/ui/keyboard.h"
#include "draw/hits.h"

namespace qv::e2e {

RecordingPainter drawNatively(const State& s, const View& v) {
  st = s;
  uiTab = modeText(v.tab);
  settingsOpen = v.settings;
  pickerOpen = false;
  fullscreen = false;
  resetHits(hits);
  RecordingPainter dc;
  Canvas c{dc, palette(st), hits, internText, {}, {}, false};
  drawFrame(c);
  return dc;
}

Rect regionOf(std::string_view id, const View& v) {
  drawNatively(defaultState(), v);
  for (int64_t i = hits.len - 1; i >= 0; --i) {
    const HitRecord& h = hits.ptr[i];
    if (h.id.view() == id) return {h.Left, h.Top, h.Right, h.Bottom};
  }
  ADD_FAILURE() << "no region " << id;
  return {};
}

std::optional<Point> trayIcon() {
  const auto id = run("xdotool search --name '^Wine System Tray$' | head -n 1");
  // The pipeline's exit code is head's, so a search without a match shows only as empty output.
  if (id.exitCode != 0 || id.out.empty()) return std::nullopt;
  // The window manager frames the tray window: its client area's place on the screen is what
  // counts, which xwininfo gives as the absolute upper-left corner.
  const auto g = run("xwininfo -id " + id.out.substr(0, id.out.find('\n')));
  const auto field = [&](const char* name) {
    const size_t at = g.out.find(name);
    return at == std::string::npos ? -1 : std::atoi(g.out.c_str() + at + std::strlen(name));
  };
  // A missing label reads as -1, so it is rejected together with off-screen positions.
  const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
  if (x < 0 || y < 0) return std::nullopt;
  return Point{x + 10, y + 10};
}

int tabsBetween(const std::vector<std::string_view>& order, std::string_view from, std::string_view to) {
  const auto at = [&order](std::string_view id) { return int(std::ranges::find(order, id) - order.begin()); };
  EXPECT_LT(at(to), int(order.size())) << to << " is no stop";
  // Wraps past the last stop: among 22 stops, from index 19 to 13 takes (13 - 19 + 22) % 22 = 16
  // presses. Without focus, the first press reaches index 0, hence the + 1.
  return from.empty() ? at(to) + 1 : (at(to) - at(from) + int(order.size())) % int(order.size());
}

}  // namespace qv::e2e
