/*
 * Checks the list of clickable regions and the drawing helpers that fill it, without a real
 * window. Each helper draws through a Canvas into a RecordingPainter and may append a region to a
 * HitList; the tests then compare the recorded calls and regions with exact colours, rectangles
 * and ids. The order of calls matters throughout, since later regions lie over earlier ones and
 * the tests address draw calls by index. The last test draws the glyph shapes directly and checks
 * that they stay inside their box.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/canvas/glyph_shapes.h"
#include "core/canvas/widgets.h"
#include "draw/hits.h"
#include "draw/recording_painter.h"

namespace qv {
namespace {

using K = DrawCall::Kind;

// Regions keep a reference to their id, while tests pass short-lived strings such as "id_" +
// std::to_string(i). The static set holds a copy until the program ends, and adding to a std::set
// does not move its elements, so earlier references stay valid. A repeated text yields the element
// already stored.
TextRef internForTest(std::string_view s) {
  static std::set<std::string, std::less<>> store;
  return TextRef::of(*store.emplace(s).first);
}

class HitListTest : public testing::Test {
 protected:
  // The list is released by hand after each test, whatever size it grew to.
  void TearDown() override { releaseHits(hits); }
  void add(std::string_view id, Rect r, bool enabled) { appendHit(hits, internForTest(id), r, enabled); }
  HitList hits;
};

// At (55, 55) all three regions overlap. "off" was added last but is disabled, so the search goes
// on to "over", the next one down. At (10, 10) the same region lets "under" answer.
TEST_F(HitListTest, LaterRegionWinsAndDisabledPassesThrough) {
  EXPECT_EQ(hitAt(hits, 0, 0), "");  // before the first frame
  add("under", {0, 0, 100, 100}, true);
  add("over", {50, 50, 150, 150}, true);
  add("off", {0, 0, 60, 60}, false);
  EXPECT_EQ(hitAt(hits, 55, 55), "over");
  EXPECT_EQ(hitAt(hits, 10, 10), "under");  // through the disabled region
  EXPECT_EQ(hitAt(hits, 120, 20), "");
}

// A region covers left <= x < right and top <= y < bottom, so neighbours that share an edge do not
// both claim it. Here (29, 39) is the last point inside.
TEST_F(HitListTest, RightAndBottomEdgesAreOutside) {
  add("r", {10, 20, 30, 40}, true);
  EXPECT_EQ(hitAt(hits, 10, 20), "r");
  EXPECT_EQ(hitAt(hits, 29, 39), "r");
  EXPECT_EQ(hitAt(hits, 30, 25), "");
  EXPECT_EQ(hitAt(hits, 15, 40), "");
  EXPECT_EQ(hitAt(hits, 9, 25), "");
}

TEST_F(HitListTest, StorageIsReusedAcrossFrames) {
  // Each region is one pixel wide, so x = 137 can only belong to id_137.
  for (int i = 0; i < 200; ++i) add("id_" + std::to_string(i), {i, 0, i + 1, 1}, true);
  ASSERT_EQ(hits.len, 200);
  EXPECT_EQ(hitAt(hits, 137, 0), "id_137");
  const HitRecord* storage = hits.ptr;
  const int64_t cap = hits.cap;
  // A reset drops the regions but keeps pointer and capacity. Filling the list to the same size
  // again must therefore not move or grow it.
  resetHits(hits);
  EXPECT_EQ(hitAt(hits, 137, 0), "");
  for (int i = 0; i < 200; ++i) add("id_" + std::to_string(i), {i, 0, i + 1, 1}, true);
  EXPECT_EQ(hits.ptr, storage);
  EXPECT_EQ(hits.cap, cap);
}

// Publishing replaces the content of the target and does not add to it: after the second frame,
// (7, 7), once inside "a", hits nothing. The disabled flag is copied along with the region.
TEST_F(HitListTest, PublishingCopiesAFrameIntoTheSharedListInPlace) {
  HitList shared;
  add("a", {0, 0, 10, 10}, true);
  add("b", {10, 0, 20, 10}, false);
  publishHits(shared, hits);
  ASSERT_EQ(shared.len, 2);
  EXPECT_EQ(hitAt(shared, 5, 5), "a");
  EXPECT_EQ(hitAt(shared, 15, 5), "") << "disabled";
  const HitRecord* storage = shared.ptr;
  resetHits(hits);
  add("c", {0, 0, 5, 5}, true);
  publishHits(shared, hits);
  EXPECT_EQ(shared.len, 1);
  EXPECT_EQ(shared.ptr, storage) << "a smaller frame reuses the storage";
  EXPECT_EQ(hitAt(shared, 2, 2), "c");
  EXPECT_EQ(hitAt(shared, 7, 7), "");
  // These join "c", which makes 151 regions. They lie on row 20, clear of "c", so each point there
  // has one possible owner.
  for (int i = 0; i < 150; ++i) add("id_" + std::to_string(i), {i, 20, i + 1, 21}, true);
  publishHits(shared, hits);
  EXPECT_EQ(shared.len, 151);
  EXPECT_GE(shared.cap, 151);
  EXPECT_EQ(hitAt(shared, 99, 20), "id_99");
  // TearDown releases only `hits`, so the local list has to be released here.
  releaseHits(shared);
}

class WidgetTest : public testing::Test {
 protected:
  // Fixes the theme, so that the palette the tests compare with is the one the canvas draws with.
  WidgetTest() { st.Theme = 1; }
  void TearDown() override { releaseHits(hits); }
  // Each call takes the palette from `st` at that moment, while the drawing ends up in the
  // fixture's `dc` and `hits`. `ptr` holds the hovered id and then the pressed id.
  Canvas canvas(PointerState ptr = {}, std::string_view activeField = {}, bool wide = false) {
    return Canvas{dc, palette(st), hits, internForTest, ptr, activeField, wide};
  }
  const DrawCall& first(K kind) const {
    for (const DrawCall& c : dc.calls)
      if (c.kind == kind) return c;
    throw std::runtime_error("no such call");
  }
  State st;
  RecordingPainter dc;
  HitList hits;
};

TEST_F(WidgetTest, RegionsInDrawingOrderWithFlagsAndLabels) {
  Canvas c = canvas();
  std::vector<RegionLabel> labels;
  // With a label list attached, each region also adds a label, and entry i of one list describes
  // entry i of the other.
  c.labels = &labels;
  // The two flags at the end are enabled, then active. drawTab takes them the other way round:
  // active, then enabled.
  drawButton(c, "start", "开始", {0, 0, 100, 40}, ButtonLook::Primary, false, false);
  drawTab(c, "tab_day", "按天", {0, 50, 100, 90}, true, true);
  // The region's id is the field name with "edit_" in front, so "days" is found as "edit_days".
  drawInput(c, "days", "天数", "3", {0, 100, 100, 140}, false);
  drawThemeDot(c, "theme_2", "青绿主题", rgb(1, 2, 3), 200, 20, true);
  // Icon buttons are given no label text; the names expected below come from the drawing code.
  drawIconButton(c, "settings", {300, 0, 340, 40}, false, IconKind::Gear);
  drawIconButton(c, "topmost", {350, 0, 390, 40}, true, IconKind::Pin);
  drawIconButton(c, "compact", {400, 0, 440, 40}, false, IconKind::Compact);
  addHit(c, "hour_track", {0, 200, 500, 220}, true, {AccessRole::Slider, "小时", false, "5"});
  const struct {
    const char* id;
    bool enabled;
    RegionLabel label;
  } expected[] = {
      {"start", false, {AccessRole::PushButton, "开始", false, ""}},
      {"tab_day", true, {AccessRole::PageTab, "按天", true, ""}},
      {"edit_days", false, {AccessRole::EditableText, "天数", false, "3"}},
      {"theme_2", true, {AccessRole::RadioButton, "青绿主题", true, ""}},
      {"settings", true, {AccessRole::PushButton, "设置", false, ""}},
      {"topmost", true, {AccessRole::PushButton, "置顶", true, ""}},
      {"compact", true, {AccessRole::PushButton, "紧凑模式", false, ""}},
      {"hour_track", true, {AccessRole::Slider, "小时", false, "5"}},
  };
  ASSERT_EQ(hits.len, int64_t(std::size(expected)));
  ASSERT_EQ(labels.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(hits.ptr[i].id.view(), expected[i].id);
    EXPECT_EQ(hits.ptr[i].enabled, expected[i].enabled ? 1 : 0);
    EXPECT_EQ(labels[i], expected[i].label) << expected[i].id;
  }
  // The dot is placed by its centre: (200, 20) gives a square reaching 15 to each side, from (185,
  // 5) to (215, 35).
  EXPECT_EQ((Rect{hits.ptr[3].Left, hits.ptr[3].Top, hits.ptr[3].Right, hits.ptr[3].Bottom}),
            (Rect{185, 5, 215, 35}));
}

// A button is two calls, the rounded box and then its text. An active primary button takes the
// colours of the soft look, and being disabled overrides the look, the active flag and the hover
// together.
TEST_F(WidgetTest, ButtonLooks) {
  const Palette p = palette(st);
  struct Case {
    const char* name;
    ButtonLook look;
    bool enabled, active;
    PointerState ptr;
    Color fill, border, ink;
  };
  const Case cases[] = {
      {"plain", ButtonLook::Card, true, false, {}, p.card, p.line, p.text},
      {"ghost", ButtonLook::Ghost, true, false, {}, p.panel, p.line, p.text},
      {"primary", ButtonLook::Primary, true, false, {}, p.accent, p.accent, rgb(255, 255, 255)},
      {"soft", ButtonLook::Soft, true, false, {}, p.accentSoft, p.accent, p.text},
      {"active primary", ButtonLook::Primary, true, true, {}, p.accentSoft, p.accent, p.text},
      {"hovered and pressed", ButtonLook::Card, true, false, {"b", "b"}, mixColor(p.card, p.bg, 0.18), p.hint, p.text},
      {"disabled primary, hovered", ButtonLook::Primary, false, true, {"b", "b"}, mixColor(p.card, p.bg, 0.35),
       mixColor(p.line, p.bg, 0.35), p.muted2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Calls pile up in `dc` across cases, and the checks below index from 0.
    dc.calls.clear();
    Canvas c = canvas(k.ptr);
    drawButton(c, "b", "label", {0, 0, 80, 30}, k.look, k.enabled, k.active);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].kind, K::Round);
    EXPECT_EQ(dc.calls[0].color, k.fill);
    EXPECT_EQ(dc.calls[0].border, k.border);
    EXPECT_EQ(dc.calls[0].size, 10);
    EXPECT_EQ(dc.calls[1].color, k.ink);
    EXPECT_EQ(dc.calls[1].font, FontId::Small);
    EXPECT_EQ(dc.calls[1].flags, 37u);
  }
  dc.calls.clear();
  Canvas c = canvas({"fullscreen", ""});
  drawButton(c, "fullscreen", "全屏", {0, 0, 80, 30}, ButtonLook::GhostAccentHover, true, false);
  // This look answers a hover with the accent border, where the hovered card button above gets the
  // hint colour.
  EXPECT_EQ(dc.calls[0].border, p.accent);
}

// The bar is 16 wide per code point, centred under the tab: three points give 48, from 126 to 174
// around the middle at 150, and four give 64, from 118 to 182. Counting the nine bytes of the
// first label would give 144, wider than the tab itself.
TEST_F(WidgetTest, TabBarWidthCountsCodePoints) {
  Canvas c = canvas();
  drawTab(c, "t3", "精确的", {100, 0, 200, 40}, true, true);  // 3 code points, 9 bytes
  EXPECT_EQ(dc.calls.back().r, (Rect{126, 35, 174, 38}));
  drawTab(c, "t4", "精确时间", {100, 0, 200, 40}, true, false);
  EXPECT_EQ(dc.calls.back().r, (Rect{118, 35, 182, 38}));
  // The bar is drawn after the text, so the text is the last call but one.
  EXPECT_EQ(dc.calls[dc.calls.size() - 2].color, c.p.muted2);  // disabled text over the hint bar
  EXPECT_EQ(dc.calls.back().color, c.p.hint);
  const size_t before = dc.calls.size();
  drawTab(c, "t5", "按天", {100, 0, 200, 40}, false, true);
  EXPECT_EQ(dc.calls.size(), before + 1);  // no bar when inactive
  EXPECT_EQ(dc.calls.back().color, c.p.muted);
}

// While a field is being edited its value is left out of the drawing; only the label and the box
// remain. The label sits above the box, from 24 to 5 over its top edge.
TEST_F(WidgetTest, InputBeingEditedShowsNoValue) {
  Canvas c = canvas({}, "days");
  drawInput(c, "days", "天数", "12", {0, 50, 100, 90}, true);
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(dc.calls[0].text, "天数");
  EXPECT_EQ(dc.calls[0].r, (Rect{0, 26, 100, 45}));
  EXPECT_EQ(dc.calls[1].kind, K::Round);
  drawInput(c, "hh", "", "07", {0, 50, 100, 90}, true);
  EXPECT_EQ(dc.calls.back().text, "07");
  EXPECT_EQ(dc.calls.back().font, FontId::Input);
}

// A selected dot is a larger glyph in the hint colour with a smaller one in the theme's colour on
// top, so the order of the two calls matters. Unselected, only the coloured glyph is drawn, and
// the wide layout uses a glyph of its own for it.
TEST_F(WidgetTest, ThemeDotGlyphs) {
  Canvas normal = canvas();
  drawThemeDot(normal, "theme_1", "靛蓝主题", rgb(9, 9, 9), 100, 100, true);
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(dc.calls[0].glyph, Glyph::Dot);
  EXPECT_EQ(dc.calls[0].font, FontId::Glyph24);
  EXPECT_EQ(dc.calls[0].color, normal.p.hint);
  EXPECT_EQ(dc.calls[1].font, FontId::Glyph16);
  EXPECT_EQ(dc.calls[1].color, rgb(9, 9, 9));
  dc.calls.clear();
  Canvas wide = canvas({}, {}, true);
  drawThemeDot(wide, "theme_1", "靛蓝主题", rgb(9, 9, 9), 100, 100, false);
  ASSERT_EQ(dc.calls.size(), 1u);
  EXPECT_EQ(dc.calls[0].glyph, Glyph::FullscreenDot);
  EXPECT_EQ(dc.calls[0].font, FontId::Glyph24);
}

// Each button makes two calls, background and then glyph, so even indices are backgrounds and odd
// ones glyphs. Only "pin" is hovered, hence the check of its background at index 2.
TEST_F(WidgetTest, IconButtonGlyphAndColours) {
  Canvas c = canvas({"pin", ""});
  drawIconButton(c, "compact", {0, 0, 40, 40}, false, IconKind::Compact);
  drawIconButton(c, "pin", {0, 0, 40, 40}, true, IconKind::Pin);
  drawIconButton(c, "settings", {0, 0, 40, 40}, false, IconKind::Gear);
  ASSERT_EQ(dc.calls.size(), 6u);
  EXPECT_EQ(dc.calls[1].glyph, Glyph::Compact);
  EXPECT_EQ(dc.calls[2].color, c.p.card2);  // hovered
  EXPECT_EQ(dc.calls[3].glyph, Glyph::Pin);
  EXPECT_EQ(dc.calls[3].color, accentTextColor(c.p));  // active: the accent, readable
  EXPECT_EQ(dc.calls[5].glyph, Glyph::Gear);
  EXPECT_EQ(dc.calls[5].font, FontId::Icon);
  EXPECT_EQ(dc.calls[5].color, c.p.text);
}

TEST(GlyphShapes, StayInsideTheBoxInTheGlyphColour) {
  const Rect box{100, 100, 130, 130};
  for (Glyph g : {Glyph::Gear, Glyph::Pin, Glyph::Compact, Glyph::Dot, Glyph::FullscreenDot, Glyph::Knob}) {
    for (FontId f : {FontId::Icon, FontId::Glyph16, FontId::Glyph24}) {
      SCOPED_TRACE(testing::Message() << std::hex << uint32_t(g) << " font " << int(f));
      RecordingPainter dc;
      drawGlyphShape(dc, g, f, box, rgb(7, 8, 9));
      ASSERT_FALSE(dc.calls.empty());
      for (const DrawCall& call : dc.calls) {
        EXPECT_EQ(call.color, rgb(7, 8, 9));
        Rect extent = call.r;
        // A circle is recorded as its centre in Left and Top and its radius in Right, so it is
        // turned into a bounding box first. A centre of (115, 115) with radius 10 becomes 105 to
        // 125 both ways.
        if (call.kind == K::Circle)
          extent = {call.r.Left - call.r.Right, call.r.Top - call.r.Right, call.r.Left + call.r.Right,
                    call.r.Top + call.r.Right};
        // Taking the smaller and the larger end makes the check work whichever end of a shape was
        // recorded first.
        EXPECT_GE(std::min(extent.Left, extent.Right), box.Left);
        EXPECT_LE(std::max(extent.Left, extent.Right), box.Right);
        EXPECT_GE(std::min(extent.Top, extent.Bottom), box.Top);
        EXPECT_LE(std::max(extent.Top, extent.Bottom), box.Bottom);
      }
    }
  }
}

}  // namespace
}  // namespace qv
