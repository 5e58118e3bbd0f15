/*
 * Exercises GDI drawing by reading pixels back: first the painter's primitives on an off-screen
 * surface, then a whole window repaint. The fixture tests draw on a white 200 x 200 bitmap and
 * check both the ink and that the device context keeps its selected objects. The frame test sends
 * WM_PAINT through a real window, whose procedure shares the back buffer, hit list and draw
 * counter with the test through namespace-level variables.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "core/canvas/canvas_size.h"
#include "core/canvas/canvas_win32.h"
#include "core/canvas/glyph_shapes.h"
#include "draw/gdi_painter_win32.h"
#include "draw/hits.h"
#include "tests/win/win_test_support.h"

namespace qv {
namespace {

constexpr Color kPaper = rgb(255, 255, 255);
constexpr Color kRed = rgb(200, 30, 40);
constexpr Color kBlue = rgb(20, 40, 220);

ExtensionBlock ext;

class GdiPainterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { initFonts(ext); }

  void SetUp() override { clear(); }
  void clear() { surface.fill(kPaper); }

  Color at(int x, int y) const { return surface.at(x, y); }
  int inkedPixels(Rect r) const { return surface.inked(r, kPaper); }

  // Handles are compared by identity. GDI does not delete a pen or brush that is still selected,
  // so a primitive that left its own behind could leak it.
  struct Selection {
    HGDIOBJ pen, brush, font;
    bool operator==(const Selection&) const = default;
  };
  Selection selection() const {
    return {GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH), GetCurrentObject(dc, OBJ_FONT)};
  }

  static constexpr int kSize = 200;
  // Must stay declared before dc: members are initialised in declaration order, and dc is taken
  // from this surface.
  DibSurface surface{kSize, kSize};
  HDC dc = surface.dc();
};

TEST_F(GdiPainterTest, RoundRectangleFillsInsideWithRoundedCorners) {
  GdiPainter p(dc, fonts());
  const Selection before = selection();
  p.fillRound({20, 20, 120, 80}, kRed, kBlue, 20);
  EXPECT_EQ(selection(), before);
  EXPECT_EQ(at(70, 50), kRed);
  EXPECT_EQ(at(70, 20), kBlue);   // top border
  // The corner arc is centred near (30, 30), so this pixel lies about 14 pixels away, outside the
  // radius.
  EXPECT_EQ(at(20, 20), kPaper);  // cut corner: radius 10
  EXPECT_EQ(at(70, 85), kPaper);
}

TEST_F(GdiPainterTest, PrimitivesRestoreSelection) {
  GdiPainter p(dc, fonts());
  const Selection before = selection();
  // A zero radius only has to leave the selection alone; the larger circle then covers the same
  // centre.
  p.drawCircle(100, 100, 0, kRed, kBlue);
  p.drawCircle(100, 100, 30, kRed, kBlue);
  p.drawLine(0, 150, 199, 150, kBlue, 3);
  p.fillCell({0, 0, 10, 10}, kRed);
  p.drawText("", {0, 0, 100, 100}, FontId::Bold, kBlue, 37);
  p.drawText("倒计时 12", {0, 160, 200, 200}, FontId::Bold, kBlue, 37);
  EXPECT_EQ(selection(), before);
  EXPECT_EQ(at(100, 100), kRed);
  EXPECT_EQ(at(100, 150), kBlue);
  EXPECT_EQ(at(9, 9), kRed);
  EXPECT_EQ(at(10, 10), kPaper);  // right and bottom edges of a cell are exclusive
}

TEST_F(GdiPainterTest, TextDrawsInsideItsBoxOnly) {
  GdiPainter p(dc, fonts());
  p.drawText("", {0, 0, 200, 100}, FontId::Title, kBlue, 37);
  // Nothing is cleared after this, so a blank surface here means that ink counted below comes from
  // the second text.
  EXPECT_EQ(inkedPixels({0, 0, 200, 200}), 0);
  p.drawText("剩余 88", {20, 40, 180, 90}, FontId::Title, kBlue, 37);
  EXPECT_GT(inkedPixels({20, 40, 180, 90}), 50);
  EXPECT_EQ(inkedPixels({0, 0, 200, 40}) + inkedPixels({0, 90, 200, 200}), 0);
}

TEST_F(GdiPainterTest, EveryGlyphInksItsBoxWithOrWithoutIconFonts) {
  FontTable none = fonts();
  // Only this local copy loses its icon fonts, which makes the painter fall back on
  // drawGlyphShape.
  for (FontId f : {FontId::Icon, FontId::Glyph20, FontId::Glyph24, FontId::Glyph16}) none[size_t(f)] = nullptr;
  struct Use {
    Glyph g;
    FontId f;
  };
  const Use uses[] = {{Glyph::Gear, FontId::Icon},          {Glyph::Pin, FontId::Icon},
                      {Glyph::Compact, FontId::Glyph20},    {Glyph::Dot, FontId::Glyph24},
                      {Glyph::Dot, FontId::Glyph16},        {Glyph::FullscreenDot, FontId::Glyph24},
                      {Glyph::Knob, FontId::Glyph20}};
  for (const FontTable* table : {&fonts(), static_cast<const FontTable*>(&none)}) {
    for (const Use& u : uses) {
      SCOPED_TRACE(testing::Message() << std::hex << uint32_t(u.g) << (table == &none ? " shapes" : " font"));
      clear();
      GdiPainter p(dc, *table, drawGlyphShape);
      const Selection before = selection();
      p.drawGlyph(u.g, u.f, {85, 85, 115, 115}, kRed);
      EXPECT_EQ(selection(), before);
      // The counted area reaches one pixel past the box on the right and bottom.
      EXPECT_GT(inkedPixels({85, 85, 116, 116}), 8);
      EXPECT_EQ(inkedPixels({0, 0, 200, 80}), 0);
    }
  }
}

State frameState;
BackBuffer frameBack;
FrameMemo frameMemo;
HitList frameHits;
int framesDrawn = 0;

LRESULT CALLBACK testWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    paint(w, frameBack, frameMemo, frameState, false, frameHits, [](Painter& dc, const Palette& p) {
      ++framesDrawn;
      dc.fillCell({0, 0, 580, 450}, p.accent);
      appendHit(frameHits, TextRef::of("cell"), {0, 0, 580, 450}, true);
    });
    return 0;
  }
  // Claims the background as erased, so Windows does not fill it before the paint.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, msg, wp, lp);
}

TEST(Frame, MapsTheCanvasIntoTheBackBuffer) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = testWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuorvellCanvasTest";
  RegisterClassW(&wc);
  // A 1000 x 900 client: scale 0.862, canvas 999 x 775 at (0, 62).
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1000, 900, nullptr, nullptr, wc.hInstance,
                           nullptr);
  ASSERT_NE(w, nullptr);
  frameState.Theme = 2;
  // Overlaps the cell at (1, 1), so the checks below show that a paint drops the regions of the
  // frame before.
  appendHit(frameHits, TextRef::of("stale"), {0, 0, 10, 10}, true);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  // Sends WM_PAINT straight to the window procedure, so the frame is complete when the call
  // returns.
  UpdateWindow(w);
  ASSERT_EQ(framesDrawn, 1);
  ASSERT_NE(frameBack.dc(), nullptr);
  EXPECT_EQ(frameBack.width(), 1000);
  EXPECT_EQ(frameBack.height(), 900);
  const Palette p = palette(frameState);
  EXPECT_EQ(GetPixel(frameBack.dc(), 10, 30), p.bg);       // margin above the canvas
  EXPECT_EQ(GetPixel(frameBack.dc(), 10, 70), p.accent);   // logical (11, 9)
  // The cell's logical corner (580, 450) lands near client (500, 450): 580 x 0.862 = 500 and 62 +
  // 450 x 0.862 = 450. This point and the next fall on either side of it.
  EXPECT_EQ(GetPixel(frameBack.dc(), 496, 446), p.accent); // logical (575, 445)
  EXPECT_EQ(GetPixel(frameBack.dc(), 505, 455), p.bg);     // logical (585, 455)
  EXPECT_EQ(frameHits.len, 1);
  EXPECT_EQ(hitAt(frameHits, 1, 1), "cell");
  EXPECT_EQ(logicalPoint(w, MAKELPARAM(10, 70), logicalSize(false)), (Point{11, 9}));

  const HDC kept = frameBack.dc();
  // Without an invalid region UpdateWindow sends no WM_PAINT, and the counter would stay at 1.
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(framesDrawn, 2);
  EXPECT_EQ(frameBack.dc(), kept);  // same size: the buffer is reused

  // A plain popup has no frame, so the window size is also the client size that the buffer must
  // take.
  SetWindowPos(w, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(frameBack.width(), 800);
  EXPECT_EQ(frameBack.height(), 600);

  DestroyWindow(w);
  frameBack.release();
  // The repeated release must accept an already empty buffer.
  frameBack.release();
  EXPECT_EQ(frameBack.dc(), nullptr);
  EXPECT_EQ(frameBack.width(), 0);
  releaseHits(frameHits);
}

}  // namespace
}  // namespace qv
