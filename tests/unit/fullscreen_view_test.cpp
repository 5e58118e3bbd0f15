/*
 * Draws the fullscreen page into a recording painter and checks both outputs: the draw calls,
 * looked up by kind and exact rectangle, and the list of clickable regions. The page depends on
 * the globals st and uiTab, so a test sets them before calling draw(). The order of the regions is
 * part of what is checked, since the tests index them from the front and from the back.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/clock.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/screens/fullscreen_view.h"
#include "draw/hits.h"
#include "draw/recording_painter.h"

namespace qv {
namespace {

using K = DrawCall::Kind;

class FullscreenTest : public testing::Test {
 protected:
  FullscreenTest() {
    st = defaultState();
    st.Theme = 1;
    st.Mode = modeText(kModeDay);
    st.Days = 7;
  }
  void TearDown() override { releaseHits(hits); }
  void draw() {
    Canvas c{dc, palette(st), hits, internText, {}, {}, true};
    drawFullscreenMain(c);
  }
  // Gives the first call with exactly this kind and rectangle, or null; a shape moved by one pixel
  // is not found.
  const DrawCall* find(K kind, Rect r) const {
    for (const DrawCall& d : dc.calls)
      if (d.kind == kind && d.r == r) return &d;
    return nullptr;
  }

  // Pins the time, so an EndAt of 1'780'000'060'000 lies exactly 60 seconds ahead.
  ClockOverride clock{[] { return int64_t(1'780'000'000'000); }};
  RecordingPainter dc;
  HitList hits;
};

TEST_F(FullscreenTest, DockTabsModuleAndFooterInOrder) {
  uiTab = modeText(kModeHour);
  draw();
  const Palette p = palette(st);
  const DrawCall* dock = find(K::Round, {55, 625, 1545, 815});
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->color, p.panel);
  EXPECT_EQ(find(K::Text, {78, 644, 190, 670})->text, "控制台");
  EXPECT_NE(find(K::Line, {78, 680, 1520, 680}), nullptr);
  // The hour tab is the active one; the wide hour module follows the tabs.
  EXPECT_EQ(find(K::Text, {305, 638, 405, 674})->color, p.hint);
  EXPECT_EQ(find(K::Text, {210, 638, 290, 674})->color, p.muted);
  // Guards the indexing below, which reaches up to hits.ptr[3] and back to len - 5.
  ASSERT_GE(hits.len, 8);
  EXPECT_EQ(hits.ptr[0].id.view(), "tab_day");
  EXPECT_EQ(hits.ptr[2].id.view(), "tab_precise");
  EXPECT_EQ(hits.ptr[3].id.view(), "hour_minus");
  const HitRecord& start = hits.ptr[hits.len - 5];
  EXPECT_EQ(start.id.view(), "start");
  EXPECT_EQ((Rect{start.Left, start.Top, start.Right, start.Bottom}), (Rect{70, 832, 349, 878}));
  EXPECT_EQ(hits.ptr[hits.len - 1].id.view(), "reminder");
}

TEST_F(FullscreenTest, TabsAreDisabledWhileACountdownRuns) {
  st.Started = st.Running = true;
  st.EndAt = int64_t(1'780'000'060'000);
  uiTab = modeText(kModePrecise);
  draw();
  // The three tabs come first in the list, and they stay listed while disabled.
  for (int64_t i = 0; i < 3; ++i) EXPECT_FALSE(hits.ptr[i].enabled) << hits.ptr[i].id.view();
  EXPECT_EQ(hits.ptr[3].id.view(), "edit_date");
}

}  // namespace
}  // namespace qv
