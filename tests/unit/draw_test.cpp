#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "draw/area_painter.h"
#include "draw/dpi.h"
#include "draw/layout.h"
#include "draw/recording_painter.h"

namespace qv {
namespace {

enum class TestFont : uint8_t { Body, Heading };
enum class TestGlyph : char32_t { Close = 0xE711 };

TEST(CanvasMapping, AnyCanvasSizeScalesAndCentres) {
  // A wide 400 x 100 canvas in an 800 x 600 client: width decides, scale 2, bands above and below.
  LayoutMetrics m = layoutMetrics(800, 600, CanvasSize{400, 100});
  EXPECT_DOUBLE_EQ(m.s, 2.0);
  EXPECT_EQ(m.vw, 800);
  EXPECT_EQ(m.vh, 200);
  EXPECT_EQ(m.ox, 0);
  EXPECT_EQ(m.oy, 200);
  EXPECT_EQ(clientToLogical({10, 210}, 800, 600, CanvasSize{400, 100}), (Point{5, 5}));

  // A tall 300 x 600 canvas in the same client: height decides, scale 1, bands left and right.
  m = layoutMetrics(800, 600, CanvasSize{300, 600});
  EXPECT_DOUBLE_EQ(m.s, 1.0);
  EXPECT_EQ(m.vw, 300);
  EXPECT_EQ(m.vh, 600);
  EXPECT_EQ(m.ox, 250);
  EXPECT_EQ(m.oy, 0);
  EXPECT_EQ(logicalToClient({0, 0, 300, 600}, 800, 600, CanvasSize{300, 600}), (Rect{250, 0, 550, 600}));

  // The scale floor holds for every canvas: 0.65 of 300 x 600 overflows a 100 x 100 client.
  m = layoutMetrics(100, 100, CanvasSize{300, 600});
  EXPECT_DOUBLE_EQ(m.s, 0.65);
  EXPECT_EQ(m.vw, 195);
  EXPECT_EQ(m.vh, 390);
  EXPECT_EQ(m.ox, -47);
  EXPECT_EQ(m.oy, -145);
}

bool contains(Rect outer, Rect inner) {
  return outer.Left <= inner.Left && inner.Right <= outer.Right && outer.Top <= inner.Top &&
         inner.Bottom <= outer.Bottom;
}

TEST(CanvasMapping, CoversRoundOutward) {
  const CanvasSize canvas{1160, 900};
  EXPECT_EQ(clientCover({10, 20, 30, 40}, 1160, 900, canvas), (Rect{9, 19, 31, 41}));
  EXPECT_EQ(logicalCover({9, 19, 31, 41}, 1160, 900, canvas), (Rect{8, 18, 32, 42}));
  // At any scale the cover holds the pixels the platform's rounded mapping gives, and mapped
  // back it holds the logical rectangle.
  struct Client {
    int32_t w, h;
  };
  for (const Client c : {Client{1160, 900}, Client{1000, 900}, Client{1920, 1080}, Client{700, 500}}) {
    const LayoutMetrics m = layoutMetrics(c.w, c.h, canvas);
    const double kx = double(m.vw) / canvas.w, ky = double(m.vh) / canvas.h;
    for (const Rect r : {Rect{0, 0, 1160, 900}, Rect{61, 644, 1099, 655}, Rect{820, 92, 1120, 113},
                         Rect{333, 417, 351, 419}}) {
      SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << r.Left << " " << r.Top);
      const Rect drawn{int32_t(std::lround(r.Left * kx)) + m.ox, int32_t(std::lround(r.Top * ky)) + m.oy,
                       int32_t(std::lround(r.Right * kx)) + m.ox, int32_t(std::lround(r.Bottom * ky)) + m.oy};
      const Rect cover = clientCover(r, c.w, c.h, canvas);
      EXPECT_TRUE(contains(cover, drawn));
      EXPECT_LE(cover.width(), drawn.width() + 4);
      EXPECT_TRUE(contains(logicalCover(cover, c.w, c.h, canvas), r));
    }
  }
}

TEST(AreaPainter, PassesOnOnlyWhatCanTouchTheArea) {
  const std::vector<Rect> area{{100, 100, 200, 150}, {300, 100, 320, 120}};
  struct Case {
    const char* what;
    std::function<void(Painter&)> draw;
    bool passed;
  };
  const Case cases[] = {
      {"text inside", [](Painter& p) { p.drawText("a", {120, 110, 180, 140}, TestFont::Body, 0, 0); }, true},
      {"text over an edge", [](Painter& p) { p.drawText("a", {190, 90, 260, 110}, TestFont::Body, 0, 0); }, true},
      {"text in the second rectangle", [](Painter& p) { p.drawText("a", {305, 105, 310, 110}, TestFont::Body, 0, 0); },
       true},
      {"text between them", [](Painter& p) { p.drawText("a", {210, 100, 290, 150}, TestFont::Body, 0, 0); }, false},
      {"unclipped text anywhere",
       [](Painter& p) { p.drawText("a", {0, 0, 10, 10}, TestFont::Body, 0, textflags::kNoClip); }, true},
      {"round one unit off", [](Painter& p) { p.fillRound({201, 100, 250, 150}, 0, 0, 4); }, true},
      {"round far off", [](Painter& p) { p.fillRound({0, 0, 90, 90}, 0, 0, 4); }, false},
      {"cell below", [](Painter& p) { p.fillCell({100, 160, 200, 200}, 0); }, false},
      {"cell around", [](Painter& p) { p.fillCell({0, 0, 1000, 1000}, 0); }, true},
      {"wide line reaching in", [](Painter& p) { p.drawLine(100, 160, 200, 160, 0, 24); }, true},
      {"thin line below", [](Painter& p) { p.drawLine(100, 160, 200, 160, 0, 1); }, false},
      {"circle reaching in", [](Painter& p) { p.drawCircle(150, 170, 21, 0, 0); }, true},
      {"circle below", [](Painter& p) { p.drawCircle(150, 190, 21, 0, 0); }, false},
      {"glyph inside", [](Painter& p) { p.drawGlyph(TestGlyph::Close, TestFont::Body, {140, 110, 160, 130}, 0); },
       true},
      {"glyph left", [](Painter& p) { p.drawGlyph(TestGlyph::Close, TestFont::Body, {40, 110, 60, 130}, 0); }, false},
  };
  for (const Case& c : cases) {
    RecordingPainter rec;
    AreaPainter partial(rec, area);
    c.draw(partial);
    EXPECT_EQ(rec.calls.size(), c.passed ? 1u : 0u) << c.what;
  }
}

TEST(RecordingPainter, ProgramEnumerationsNameFontsAndGlyphs) {
  RecordingPainter dc;
  dc.drawText("x", {0, 0, 10, 10}, TestFont::Heading, rgb(1, 2, 3), textflags::kLineCentered);
  dc.drawGlyph(TestGlyph::Close, TestFont::Body, {0, 0, 10, 10}, rgb(4, 5, 6));
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(dc.calls[0].font, TestFont::Heading);
  EXPECT_EQ(dc.calls[0].font.value, 1);
  EXPECT_EQ(dc.calls[1].glyph, TestGlyph::Close);
  EXPECT_EQ(dc.calls[1].glyph.value, U'\xE711');
  EXPECT_NE(dc.calls[1].font, TestFont::Heading);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// [SECTION] Sizes for a DPI

TEST(Dpi, ScalesToTheNearestPixelAtEveryCommonSetting) {
  const struct {
    int32_t value, dpi, scaled;
  } cases[] = {
      {620, 96, 620},   {620, 120, 775},  {620, 144, 930},  {620, 192, 1240},  // the widget's width
      {1, 96, 1},       {1, 120, 1},      {1, 144, 2},      {1, 192, 2},       // a hairline stays visible
      {2, 120, 3},      {18, 120, 23},    {29, 144, 44},    {7, 144, 11},      // halves round up
      {-2, 120, -3},    {-29, 144, -44},  {-1, 144, -2},                       // and away from zero
      {3, 120, 4},      {286, 120, 358},  {0, 192, 0},
      {620, 0, 620},    {620, -1, 620},  // no DPI read: 100 %
  };
  for (const auto& c : cases) EXPECT_EQ(scaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
  EXPECT_EQ(rescaleForDpi(930, 144, 192), 1240);
  EXPECT_EQ(rescaleForDpi(1240, 192, 96), 620);
}

TEST(Dpi, AHitOnLayoutUnitsAgreesWithTheScaledPixels) {
  for (const int32_t dpi : {96, 120, 144, 168, 192, 72}) {
    SCOPED_TRACE(dpi);
    if (dpi >= kBaseDpi)
      for (int32_t v = -300; v <= 300; ++v) ASSERT_EQ(unscaleForDpi(scaleForDpi(v, dpi), dpi), v) << v;
    // A pixel lies in the scaled span [L, R) exactly when its unscaled value lies in [L, R).
    for (int32_t left = -20; left <= 20; ++left)
      for (int32_t right = left; right <= left + 12; ++right)
        for (int32_t p = -60; p <= 80; ++p) {
          const bool drawn = p >= scaleForDpi(left, dpi) && p < scaleForDpi(right, dpi);
          const int32_t u = unscaleForDpi(p, dpi);
          ASSERT_EQ(u >= left && u < right, drawn) << "span " << left << ".." << right << " pixel " << p;
        }
  }
  EXPECT_EQ(unscalePoint({929, 329}, 144), (Point{619, 219}));
  EXPECT_EQ(scaleRect({18, 16, 96, 68}, 144), (Rect{27, 24, 144, 102}));
}

// A window grown for a new DPI stays inside the work area of its monitor: cut to it where it is
// larger, moved the least where it reaches past an edge, left alone when it fits.
TEST(Dpi, AWindowIsKeptInsideTheWorkArea) {
  const Rect work{0, 0, 1920, 1040};
  const struct {
    Rect r, want;
  } cases[] = {
      {{84, -156, 1836, 1235}, {84, 0, 1836, 1040}},       // grown about its centre: too tall, above the top
      {{100, 100, 900, 700}, {100, 100, 900, 700}},        // inside already
      {{1500, 900, 2300, 1500}, {1120, 440, 1920, 1040}},  // past the right and bottom edges
      {{-3000, 10, -2000, 500}, {0, 10, 1000, 500}},       // on a monitor that is gone
      {{-100, -100, 2100, 1300}, {0, 0, 1920, 1040}},      // larger both ways
  };
  for (const auto& c : cases) EXPECT_EQ(keptInside(c.r, work), c.want);
  const Rect second{1920, 0, 3200, 1024};  // a second monitor to the right
  EXPECT_EQ(keptInside({1800, 100, 2600, 700}, second), (Rect{1920, 100, 2720, 700}));
}

TEST(Dpi, ANewDpiTakesTheSuggestedRectangleOrRescalesAroundTheCentre) {
  const Rect current{100, 100, 1280, 1050};  // 1180 x 950
  const Rect suggested{90, 80, 1860, 1505};
  EXPECT_EQ(dpiChangedRect(suggested, current, 96, 144), suggested);
  // No rectangle, an empty one or one beyond what a window can be: 1770 x 1425, same centre.
  for (const std::optional<Rect> bad :
       {std::optional<Rect>{}, std::optional<Rect>{Rect{5, 5, 5, 900}}, std::optional<Rect>{Rect{0, 0, 40000, 900}},
        std::optional<Rect>{Rect{10, 10, 0, 0}}})
    EXPECT_EQ(dpiChangedRect(bad, current, 96, 144), (Rect{-195, -137, 1575, 1288}));
  EXPECT_EQ(dpiChangedRect(std::nullopt, Rect{0, 0, 1770, 1425}, 144, 96), (Rect{295, 237, 1475, 1187}));

  // A window of fixed size always takes its size for the new DPI, at the suggested corner.
  const Rect widget{0, 0, 620, 220};
  EXPECT_EQ(fixedDpiChangedRect(Rect{300, 200, 1231, 531}, Rect{300, 200, 920, 420}, widget, 144),
            (Rect{300, 200, 1230, 530}));
  EXPECT_EQ(fixedDpiChangedRect(std::nullopt, Rect{300, 200, 920, 420}, widget, 192), (Rect{-10, 90, 1230, 530}));
}

TEST(Dpi, TheScaledPainterScalesEveryRectanglePointRadiusAndWidth) {
  RecordingPainter rec;
  ScaledPainter p(rec, 144);
  p.fillRound({18, 16, 96, 68}, 1, 2, 12);
  p.drawText("开始", {18, 16, 96, 68}, TestFont::Heading, 3, textflags::kLineCentered);
  p.drawLine(10, 20, 30, 20, 4, 1);
  p.drawCircle(10, 10, 7, 5, 6);
  p.fillCell({1, 1, 619, 219}, 7);
  p.drawGlyph(TestGlyph::Close, TestFont::Body, {576, 8, 606, 42}, 8);
  using K = DrawCall::Kind;
  const std::vector<DrawCall> expected = {
      {.kind = K::Round, .r = {27, 24, 144, 102}, .color = 1, .border = 2, .size = 18},
      {.kind = K::Text, .r = {27, 24, 144, 102}, .color = 3, .text = "开始", .font = TestFont::Heading,
       .flags = textflags::kLineCentered},
      {.kind = K::Line, .r = {15, 30, 45, 30}, .color = 4, .size = 2},
      {.kind = K::Circle, .r = {15, 15, 11, 0}, .color = 5, .border = 6},
      {.kind = K::Cell, .r = {2, 2, 929, 329}, .color = 7},
      {.kind = K::GlyphIcon, .r = {864, 12, 909, 63}, .color = 8, .font = TestFont::Body, .glyph = TestGlyph::Close},
  };
  EXPECT_EQ(rec.calls, expected);
}

}  // namespace
}  // namespace qv
