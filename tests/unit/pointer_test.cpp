/*
 * Feeds invented presses, moves, releases and wheel messages to the pointer handlers and checks
 * what they leave behind. Tests that press something register hit regions first, because the
 * handlers find their target by position in that list. A press then marks a region as pressed,
 * starts a drag or opens the editor, and the following moves and release act on that choice.
 * Results are read from shared state: st, the drafts, the window double's counters, the repaint
 * count and takeSaved().
 */
#include <algorithm>

#include "core/model/countdown.h"
#include "core/screens/screens.h"
#include "draw/recording_painter.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::repaints;
using test::UiTest;

// Right lies outside a rect when hits are tested: x 299 still belongs to kStart, x 300 does not.
// The 20 units between the two rects hit nothing.
constexpr Rect kStart{100, 800, 300, 850};
constexpr Rect kReset{320, 800, 520, 850};

TEST_F(UiTest, PressAndReleaseOnOneRegionIsAClick) {
  setDay(7);
  region("start", kStart);
  // The press only remembers the id and captures the mouse; the action waits for the release, so
  // Started must still be false here.
  onButtonDown(centre(kStart));
  EXPECT_EQ(pressedID, "start");
  EXPECT_EQ(win.captures, 1);
  EXPECT_FALSE(st.Started);
  // The release may land anywhere inside a region of the same id.
  onButtonUp({kStart.Right - 1, kStart.Bottom - 1});
  EXPECT_TRUE(pressedID.empty());
  EXPECT_EQ(win.releases, 1);
  EXPECT_TRUE(st.Started);
}

TEST_F(UiTest, ReleaseElsewhereCancelsThePress) {
  setDay(7);
  region("start", kStart);
  region("reset", kReset);
  // Three ways to miss: just past the exclusive right edge, on another enabled region, and on no
  // region at all. None may start the countdown, nor click the region released on.
  for (const Point off : {Point{kStart.Right, 820}, centre(kReset), Point{5, 5}}) {
    onButtonDown(centre(kStart));
    const int r = repaints;
    onButtonUp(off);
    EXPECT_FALSE(st.Started);
    EXPECT_TRUE(pressedID.empty());
    EXPECT_EQ(repaints, r + 1);  // drawn unpressed again
  }
}

TEST_F(UiTest, DisabledRegionsAreInvisibleAndLaterRegionsWin) {
  setDay(7);
  // A disabled region behaves as if nothing were there: arrow cursor, no click, and no capture on
  // the press.
  region("start", kStart, false);
  EXPECT_EQ(onMouseMove(centre(kStart)), CursorChoice::Arrow);
  click(centre(kStart));
  EXPECT_FALSE(st.Started);
  EXPECT_EQ(win.captures, 0);

  // An enabled region drawn later over the same place takes the click.
  region("reminder", {150, 790, 250, 860});
  EXPECT_EQ(onMouseMove(centre(kStart)), CursorChoice::Hand);
  click(centre(kStart));
  EXPECT_EQ(st.Reminder, 1);
}

TEST_F(UiTest, HoverRepaintsOnlyWhenTheRegionChangesAndOutlivesLeaving) {
  region("start", kStart);
  onMouseMove(centre(kStart));
  // The top-left corner is inside the region, so this move keeps the same hover id and must not
  // add a repaint.
  onMouseMove({kStart.Left, kStart.Top});
  EXPECT_EQ(hoverID, "start");
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(onMouseMove({0, 0}), CursorChoice::Arrow);
  EXPECT_EQ(hoverID, "");
  EXPECT_EQ(repaints, 2);
}

TEST_F(UiTest, HourValueFollowsTheTrackOfTheView) {
  // Hours are rounded to the nearest, then held to 0..24. In the normal view the track runs from
  // 500 to 1065: x 511 gives 11 * 24 / 565 = 0.47, so 0, while x 512 gives 0.51, so 1. The cases
  // below 500 and above 1065 check the limits.
  struct Case {
    bool wide;
    int32_t x;
    int64_t hours;
  } cases[] = {
      {false, 500, 0},  {false, 400, 0},  {false, 511, 0},  {false, 512, 1},   {false, 783, 12},
      {false, 1064, 24}, {false, 1065, 24}, {false, 5000, 24}, {true, 660, 0},   {true, 672, 0},
      {true, 676, 1},   {true, 1038, 12}, {true, 1415, 24}, {true, 1100, 14},
  };
  for (const auto& c : cases) {
    fullscreen = c.wide;
    EXPECT_EQ(hourValueAt(c.x), c.hours) << c.wide << " " << c.x;
  }
}

// The drag reads the track the module draws: in both views the pointer picks each hour within 10
// units either side of the knob drawn for it (an hour is at least 23 units wide).
TEST_F(UiTest, TheDrawnKnobLiesOnItsOwnHour) {
  for (const bool wide : {false, true}) {
    fullscreen = wide;
    for (int64_t h = 0; h <= kMaxHours; ++h) {
      hourDraft = h;
      RecordingPainter dc;
      Canvas c{dc, palette(st), hits, internText, {}, {}, wide};
      drawHourTrack(c, wide);
      const auto knob =
          std::ranges::find_if(dc.calls, [](const DrawCall& d) { return d.kind == DrawCall::Kind::GlyphIcon; });
      ASSERT_NE(knob, dc.calls.end());
      // The knob's box is centred on its hour, so the middle of the box is the x to feed back into
      // hourValueAt.
      const int32_t x = (knob->r.Left + knob->r.Right) / 2;
      for (const int32_t dx : {-10, 0, 10}) EXPECT_EQ(hourValueAt(x + dx), h) << wide << " " << h << " " << dx;
    }
  }
}

TEST_F(UiTest, HourDragAppliesEachWholeHourAndStoresOnceAtRelease) {
  const Rect slider{480, 400, 1085, 440};
  region("hour_slider", slider);
  onButtonDown({500, 420});
  EXPECT_EQ(dragKind, DragKind::Hour);
  EXPECT_EQ(textView(st.Mode), kModeNone);
  EXPECT_EQ(hourDraft, 0);
  std::vector<int64_t> seen;
  // An hour is about 23.5 units wide, so steps of 5 cannot skip one and all 25 values from 0 to 24
  // turn up.
  for (int32_t x = 500; x <= 1065; x += 5) {
    onMouseMove({x, 900});  // the pointer may leave the track while dragging
    if (seen.empty() || seen.back() != hourDraft) seen.push_back(hourDraft);
  }
  EXPECT_EQ(seen.size(), 25u);
  EXPECT_EQ(st.Hours, 24);
  EXPECT_FALSE(takeSaved());
  EXPECT_EQ(repaints, 25);  // one per applied value, the press's own 0 included

  onButtonUp({2000, 2000});
  EXPECT_EQ(dragKind, DragKind::None);
  EXPECT_EQ(win.releases, 1);
  const auto saved = takeSaved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Hours, 24);
  EXPECT_EQ(textView(st.Mode), kModeHour);
}

TEST_F(UiTest, PickerDragsUseTheirOwnGeometry) {
  // The vertical scale does not start at the region's top: brightness runs from 1 at y 335 to 0 at
  // y 650, so a press at y 350 gives 1 - 15 / 315. Saturation is (x - 75) / 600. Moves outside the
  // region are clamped to 0..1.
  region("picker_sv", {75, 350, 675, 670});
  region("picker_hue", {700, 350, 740, 670});
  onButtonDown({75, 350});
  EXPECT_DOUBLE_EQ(pickerSat, 0.0);
  EXPECT_DOUBLE_EQ(pickerVal, 1.0 - 15.0 / 315.0);
  onMouseMove({375, 650});
  EXPECT_DOUBLE_EQ(pickerSat, 0.5);
  EXPECT_DOUBLE_EQ(pickerVal, 0.0);
  onMouseMove({900, 100});
  EXPECT_DOUBLE_EQ(pickerSat, 1.0);
  EXPECT_DOUBLE_EQ(pickerVal, 1.0);
  onButtonUp({900, 100});
  EXPECT_FALSE(takeSaved());

  onButtonDown({720, 350});
  EXPECT_EQ(dragKind, DragKind::PickerHue);
  EXPECT_DOUBLE_EQ(pickerHue, 15.0 * 360.0 / 315.0);
  onMouseMove({720, 650});
  // The lower end stops at 359.9, short of the full turn that would be the same hue as 0.
  EXPECT_DOUBLE_EQ(pickerHue, 359.9);
  onMouseMove({720, 0});
  EXPECT_DOUBLE_EQ(pickerHue, 0.0);
  onButtonUp({720, 0});

  fullscreen = true;
  resetHits(hits);
  region("picker_sv", {150, 350, 750, 670});
  onButtonDown({450, 492});
  EXPECT_DOUBLE_EQ(pickerSat, 0.5);
  EXPECT_DOUBLE_EQ(pickerVal, 1.0 - 157.0 / 315.0);
  onButtonUp({450, 492});
  EXPECT_FALSE(takeSaved());
}

TEST_F(UiTest, ResetEndsADragWithoutStoringIt) {
  // Reset has to end a running drag through this hook, which closes the editor and then cancels
  // the drag, giving back the capture.
  seam().endInteraction = [] {
    finishEditor(true);
    cancelDrag();
  };
  region("hour_slider", {480, 400, 1085, 440});
  onButtonDown({800, 420});
  resetCountdown();
  EXPECT_EQ(dragKind, DragKind::None);
  EXPECT_EQ(dragValue, -1);
  EXPECT_EQ(win.releases, 1);
}

TEST_F(UiTest, WheelStepsTheFieldUnderThePointerOncePerMessage) {
  const Rect hh{100, 100, 160, 150}, mm{170, 100, 230, 150}, day{300, 100, 400, 150}, hour{420, 100, 520, 150};
  region("edit_hh", hh);
  region("edit_mm", mm);
  region("edit_day", day);
  region("edit_hour", hour);

  win.cursor = centre(mm);
  wheelAdjust(-120);
  EXPECT_EQ(mmDraft, 0);  // stops at its limit
  wheelAdjust(480);
  EXPECT_EQ(mmDraft, 1);  // one step, whatever the delta
  win.cursor = centre(hh);
  hhDraft = 23;
  wheelAdjust(1);
  EXPECT_EQ(hhDraft, 23);
  EXPECT_FALSE(takeSaved());

  // Day and hour steps are applied to st and stored at once, unlike the clock fields above, which
  // only change their drafts. Each takeSaved() also clears the record for the next check.
  win.cursor = centre(day);
  dayDraft = 4;
  wheelAdjust(120);
  EXPECT_EQ(st.Days, 5);
  EXPECT_TRUE(takeSaved());
  win.cursor = centre(hour);
  wheelAdjust(-120);
  EXPECT_EQ(textView(st.Mode), kModeNone);
  wheelAdjust(120);
  EXPECT_EQ(st.Hours, 1);
  EXPECT_TRUE(takeSaved());

  uiTab = modeText(kModeHour);
  startCountdown();
  ASSERT_TRUE(st.Started);
  // Drops whatever the start stored, so the last check sees only the wheel, which must do nothing
  // to the day once the countdown has started.
  takeSaved();
  win.cursor = centre(day);
  wheelAdjust(120);
  EXPECT_EQ(dayDraft, 5);
  EXPECT_FALSE(takeSaved());
}

TEST_F(UiTest, PressOnAnInputOpensTheEditorOverTheFirstRegionOfItsId) {
  hhDraft = 7;
  const Rect first{100, 100, 160, 150};
  region("edit_hh", first);
  region("edit_hh", {100, 100, 200, 200});  // drawn on top, but the first one places the editor
  onButtonDown({150, 120});
  EXPECT_EQ(activeField, "hh");
  EXPECT_EQ(win.editorBox, first);
  EXPECT_TRUE(win.editorShown);
  // The editor opens with the draft padded to two digits. It takes the press for itself, so no id
  // is held and the mouse is not captured.
  EXPECT_EQ(win.editorText, "07");
  EXPECT_TRUE(pressedID.empty());
  EXPECT_EQ(win.captures, 0);
  // Its release is no click.
  onButtonUp({150, 120});
  EXPECT_EQ(activeField, "hh");
}

}  // namespace
}  // namespace qv
