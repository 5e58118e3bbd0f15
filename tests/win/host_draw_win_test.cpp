// The host's drawing helpers against the real GDI and GDI+, in memory device contexts and in a
// window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "draw/dpi.h"
#include "host/ui/draw_helpers_win32.h"
#include "tests/win/win_test_support.h"

namespace qv {
namespace {

// The three colours keep the blends apart. Green runs from 30 to 40 between fill and border but
// from 40 to 255 between border and paper, so a pixel from the ring's outer edge is not counted as
// one from its inner edge.
constexpr Color kPaper = rgb(255, 255, 255);
constexpr Color kFill = rgb(200, 30, 40);
constexpr Color kBorder = rgb(20, 40, 220);

// A kSize x kSize memory surface, cleared to paper.
class Surface : public DibSurface {
 public:
  static constexpr int kSize = 200;
  Surface() : DibSurface(kSize, kSize) { fill(kPaper); }

  int inked(Rect r) const { return DibSurface::inked(r, kPaper); }
  // Pixels in r that are a blend of a and b: every channel within their range, neither colour.
  int blends(Rect r, Color a, Color b) const {
    // Right and bottom are exclusive, and each true result adds one to the count.
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += isBlend(at(x, y), a, b);
    return n;
  }

 private:
  // The pure colours would pass the range check, so they are ruled out first. Between border and
  // fill, (110, 35, 130) counts as a blend, while (110, 80, 130) does not, as its green lies
  // outside 30 to 40.
  static bool isBlend(Color c, Color a, Color b) {
    if (c == a || c == b) return false;
    const Channels cc = crRGB(c), ca = crRGB(a), cb = crRGB(b);
    auto within = [](uint8_t v, uint8_t x, uint8_t y) { return std::min(x, y) <= v && v <= std::max(x, y); };
    return within(cc.r, ca.r, cb.r) && within(cc.g, ca.g, cb.g) && within(cc.b, ca.b, cb.b);
  }
};

constexpr Rect kBox{20, 20, 180, 120};
// Only the rounded corner is searched for blends, since the straight edges lie on whole pixels.
constexpr Rect kTopLeftCorner{20, 20, 40, 40};

TEST(AaRoundBox, DrawsAnAntiAliasedRing) {
  ASSERT_TRUE(ensureGDIPlus());
  Surface s;
  aaRoundBox(s.dc(), kBox, 24, kFill, kBorder, 3);
  EXPECT_EQ(s.at(100, 70), kFill);
  EXPECT_EQ(s.at(100, 21), kBorder);  // inside the ring of the top edge, which spans 20 to 23
  EXPECT_EQ(s.at(100, 120), kPaper);  // the bottom edge is exclusive
  EXPECT_EQ(s.at(20, 20), kPaper);    // cut corner
  EXPECT_GT(s.blends(kTopLeftCorner, kBorder, kFill), 0);   // inner edge of the ring
  EXPECT_GT(s.blends(kTopLeftCorner, kBorder, kPaper), 0);  // outer edge
}

TEST(AaRoundBox, WithoutBorderOnlyTheFillColour) {
  ASSERT_TRUE(ensureGDIPlus());
  Surface s;
  // The border colour is still passed, but at width 0 it must not appear in a single pixel.
  aaRoundBox(s.dc(), kBox, 24, kFill, kBorder, 0);
  EXPECT_EQ(s.at(100, 21), kFill);
  EXPECT_EQ(s.at(100, 70), kFill);
  const std::vector<Color> all = s.pixels();
  EXPECT_EQ(std::count(all.begin(), all.end(), kBorder), 0);
  EXPECT_GT(s.blends(kTopLeftCorner, kFill, kPaper), 0);
}

// Kept outside the test so that the start function below can count its calls without capturing
// anything.
int refusingStarts = 0;

TEST(AaRoundBox, FallsBackToTheGdiBoxWhenGdiPlusIsRefused) {
  // A status other than zero means that GDI+ refused to start.
  GdiPlusGate refused([](ULONG_PTR&) {
    ++refusingStarts;
    return 1;
  });
  EXPECT_FALSE(refused.ensure());
  EXPECT_FALSE(refused.ensure());
  EXPECT_EQ(refusingStarts, 1);  // asked once, the answer kept

  Surface fallback, gdi, antiAliased;
  // The same box is drawn three ways. The fallback must match the plain GDI box pixel for pixel,
  // and the difference from the anti-aliased one proves that the refusing gate was really used.
  aaRoundBox(fallback.dc(), kBox, 24, kFill, kBorder, 3, refused);
  roundBox(gdi.dc(), kBox, 24, kFill, kBorder, 3);
  aaRoundBox(antiAliased.dc(), kBox, 24, kFill, kBorder, 3);
  EXPECT_EQ(fallback.at(100, 70), kFill);
  EXPECT_TRUE(fallback.pixels() == gdi.pixels());
  EXPECT_FALSE(fallback.pixels() == antiAliased.pixels());
  EXPECT_EQ(fallback.blends(kTopLeftCorner, kBorder, kFill), 0);
}

TEST(AaRoundBox, StartUpWithoutTokenIsUnusable) {
  // The status reports success but the token stays zero, and the gate must accept only both
  // together.
  GdiPlusGate noToken([](ULONG_PTR& token) {
    token = 0;
    return 0;
  });
  EXPECT_FALSE(noToken.ensure());
}

TEST(AaRoundBox, EmptyRectangleDrawsNothing) {
  Surface s;
  // The first rectangle has no width (50 to 50), the second no height (50 to 50).
  aaRoundBox(s.dc(), {50, 50, 50, 90}, 8, kFill, kBorder, 1);
  aaRoundBox(s.dc(), {60, 50, 90, 50}, 8, kFill, kBorder, 1);
  EXPECT_EQ(s.inked({0, 0, Surface::kSize, Surface::kSize}), 0);
}

TEST(HostPainter, RoundedRectangleIsTheAntiAliasedBoxWithAOnePixelBorder) {
  Surface viaPainter, direct;
  HostPainter p(viaPainter.dc(), {});
  p.fillRound(kBox, kFill, kBorder, 12);
  aaRoundBox(direct.dc(), kBox, 12, kFill, kBorder, 1);
  EXPECT_EQ(viaPainter.at(100, 70), kFill);
  // The sample is the single pixel row at the top edge, y = 20, well away from the rounded
  // corners.
  EXPECT_GT(viaPainter.blends({90, 20, 110, 21}, kBorder, kPaper), 0);  // the outer edge
  EXPECT_TRUE(viaPainter.pixels() == direct.pixels());
}

TEST(HostText, FontsOfTheTextFaceAndTextInsideItsBox) {
  const HostFont wanted[] = {{-16, 600}, {-29, 700}};
  const PaintFonts fonts(wanted, kBaseDpi);
  ASSERT_EQ(fonts.handles().size(), 2u);
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it filled in, so anything but the full size means that
  // lf cannot be relied on.
  ASSERT_EQ(GetObjectW(fonts.handles()[1], sizeof(lf), &lf), int(sizeof(lf)));
  EXPECT_EQ(lf.lfHeight, -29);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(std::wstring(lf.lfFaceName), textFaceName());
  // At 150 % the character height scales with the window, halves rounded up.
  const PaintFonts large(wanted, 144);
  ASSERT_EQ(GetObjectW(large.handles()[1], sizeof(lf), &lf), int(sizeof(lf)));
  // 29 * 144 / 96 is 43.5, which rounds to 44; the minus sign tells GDI that this is the character
  // height and not the cell height.
  EXPECT_EQ(lf.lfHeight, -44);

  Surface s;
  // The font selected before the call must be back afterwards, as a font still selected into a
  // device context must not be deleted.
  const HGDIOBJ before = GetCurrentObject(s.dc(), OBJ_FONT);
  drawText(s.dc(), "暂停 12", {40, 60, 160, 100}, kBorder, fonts.handles()[1], hosttext::kCentered);
  EXPECT_EQ(GetCurrentObject(s.dc(), OBJ_FONT), before);
  EXPECT_GT(s.inked({40, 60, 160, 100}), 50);
  // The strips above and below the box must stay blank.
  EXPECT_EQ(s.inked({0, 0, 200, 60}) + s.inked({0, 100, 200, 200}), 0);

  Surface untouched;
  // The explicit length keeps the zero character inside the view. Such text has no UTF-16 form
  // here, so utf16Ptr gives null and nothing is drawn, not even the "a" before it.
  drawText(untouched.dc(), std::string_view("a\0b", 3), {0, 0, 200, 200}, kBorder, fonts.handles()[0],
           hosttext::kCentered);
  EXPECT_EQ(untouched.inked({0, 0, Surface::kSize, Surface::kSize}), 0);
  EXPECT_EQ(utf16Ptr(std::string_view("a\0b", 3)).get(), nullptr);
  EXPECT_EQ(std::wstring(utf16Ptr("倒计时").get()), L"倒计时");
}

// ---- Windows ----

int paints = 0;
// Written by the window procedure during a paint and read by the test after it, both on the same
// thread.
RECT paintedClient{};
DWORD paintedKind = 0;

LRESULT CALLBACK bufferedProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    withBuffer(w, [](HDC dc, const RECT& client) {
      ++paints;
      paintedClient = client;
      paintedKind = GetObjectType(dc);
      fill(dc, {0, 0, client.right, client.bottom}, kFill);
    });
    return 0;
  }
  // Returning 1 tells Windows that the background is dealt with, so nothing is painted outside the
  // buffer.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, msg, wp, lp);
}

TEST(HostWindows, BufferedPaintOfTheClientAreaAndNothingWhenEmpty) {
  ASSERT_TRUE(registerClass("QuorvellHostDrawTest", bufferedProc, LoadCursorW(nullptr, IDC_ARROW)));
  // Windows refuses a second class of the same name, and the error must name both the call and the
  // class.
  const Status again = registerClass("QuorvellHostDrawTest", bufferedProc, nullptr);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message().find("RegisterClassExW(QuorvellHostDrawTest)"), std::string::npos);
  EXPECT_FALSE(createWindow(0, "QuorvellNoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr));

  const Result<HWND> w = createWindow(WS_EX_TOOLWINDOW, "QuorvellHostDrawTest", "", WS_POPUP, 0, 0, 120, 80, nullptr);
  ASSERT_TRUE(w);
  ShowWindow(*w, SW_SHOWNOACTIVATE);
  // UpdateWindow sends WM_PAINT straight to the window procedure, so the paint is finished when it
  // returns and no message loop is needed.
  UpdateWindow(*w);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(paintedClient.right, 120);
  EXPECT_EQ(paintedClient.bottom, 80);
  EXPECT_EQ(paintedKind, DWORD(OBJ_MEMDC));  // drawn into the buffer, not the window

  // The window shrinks to 0 x 0. WM_PAINT is then sent by hand, as Windows has no area left to ask
  // a paint for, and the drawing callback must not run again.
  SetWindowPos(*w, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  SendMessageW(*w, WM_PAINT, 0, 0);
  EXPECT_EQ(paints, 1);
  DestroyWindow(*w);
}

}  // namespace
}  // namespace qv
