#include <gtest/gtest.h>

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
