// A second's repaint in real GDI pixels: the ticker invalidates its rectangles of a real window,
// the window's paint redraws only the update region into the back buffer it kept, and the result
// must equal a whole frame of the same instant, pixel for pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/local_time.h"
#include "core/canvas/canvas_size.h"
#include "core/canvas/canvas_win32.h"
#include "core/model/shared.h"
#include "core/model/seam.h"
#include "core/model/text_store.h"
#include "core/screens/screens.h"
#include "core/ui/ticker.h"
#include "draw/area_painter.h"
#include "draw/hits.h"
#include "tests/win/win_test_support.h"

namespace qv {
namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr wchar_t kClass[] = L"QuorvellPartialFrameTest";

int64_t fakeNow = 0;
BackBuffer windowBack;
FrameMemo windowMemo;
int partialPaints = 0;

void drawScreen(Painter& dc, const Palette& p) {
  if (dynamic_cast<AreaPainter*>(&dc)) ++partialPaints;
  Canvas c{dc, p, hits, internText, {}, {}, fullscreen};
  drawFrame(c);
}

LRESULT CALLBACK wndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    paint(w, windowBack, windowMemo, st, fullscreen, hits, drawScreen);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(w, msg, wp, lp);
}

// The pixels of a device context's w x h, read through a 32-bit top-down DIB.
std::vector<Color> pixelsOf(HDC src, int w, int h) {
  const DibSurface copy(w, h);
  BitBlt(copy.dc(), 0, 0, w, h, src, 0, 0, SRCCOPY);
  return copy.pixels();
}

int differing(const std::vector<Color>& a, const std::vector<Color>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

std::vector<std::string> regionIds() {
  std::vector<std::string> out;
  for (int64_t i = 0; i < hits.len; ++i) {
    const HitRecord& h = hits.ptr[i];
    out.push_back(std::string(textView(h.id)) + " " + std::to_string(h.Left) + "," + std::to_string(h.Top) + "," +
                  std::to_string(h.Right) + "," + std::to_string(h.Bottom) + (h.enabled ? "" : " off"));
  }
  return out;
}

class PartialFrameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    initFonts(qvCoreShared.ext);
    WNDCLASSW wc{};
    wc.lpfnWndProc = wndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
  }

  // A 7-day run with exactly one day left: the next second changes all four numbers.
  static void runningWithOneDayLeft() {
    st = defaultState();
    st.Theme = 1;
    st.ShowClock = true;
    st.AutoTheme = false;
    uiTab = modeText(kModeDay);
    settingsOpen = false;
    fakeNow = *fromLocal(LocalTime{2026, 1, 10, 10, 15, 42}) + 300;
    st.Mode = modeText(kModeDay);
    st.Days = 7;
    st.TotalMs = 7 * kDayMs;
    st.Started = st.Running = true;
    st.EndAt = fakeNow + kDayMs;
    st.StartAt = st.EndAt - st.TotalMs;
    lastClockSec = lastVisibleSec = -1;
  }
  void TearDown() override {
    seam() = Seam{};
    windowBack.release();
    fullscreen = false;
  }

  ClockOverride clock{[] { return fakeNow; }};
};

TEST_F(PartialFrameTest, ASecondRepaintedOverTheFrameBeforeEqualsAWholeFrame) {
  struct Case {
    bool wide;
    int w, h;
  };
  // Scale 1, a fractional scale (0.862) and 1.2 in both canvases.
  for (const Case k : {Case{false, 1160, 900}, Case{false, 1000, 900}, Case{false, 1920, 1080},
                       Case{true, 1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << k.w << " x " << k.h << (k.wide ? " fullscreen" : ""));
    runningWithOneDayLeft();
    fullscreen = k.wide;
    HWND w = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, k.w, k.h, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    ASSERT_NE(w, nullptr);
    seam().repaintArea = [w](Rect r) { invalidateLogical(w, r, logicalSize(fullscreen)); };
    timerTick();
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    const std::vector<Color> before = pixelsOf(windowBack.dc(), k.w, k.h);
    // What the frame before would keep if one rectangle were left out: the seconds box.
    BackBuffer leftOut;
    leftOut.ensure(windowBack.dc(), k.w, k.h);
    BitBlt(leftOut.dc(), 0, 0, k.w, k.h, windowBack.dc(), 0, 0, SRCCOPY);

    // A whole frame of the present instant, in a buffer of its own.
    const auto wholeFrame = [&] {
      BackBuffer whole;
      whole.ensure(windowBack.dc(), k.w, k.h);
      renderFrame(whole, k.w, k.h, st, fullscreen, hits, drawScreen);
      return pixelsOf(whole.dc(), k.w, k.h);
    };

    // Three seconds, each repainted over the one before.
    for (int second = 1; second <= 3; ++second) {
      SCOPED_TRACE(testing::Message() << "second " << second);
      fakeNow += 1000;
      partialPaints = 0;
      timerTick();
      UpdateWindow(w);
      EXPECT_EQ(partialPaints, 1);
      const std::vector<Color> repainted = pixelsOf(windowBack.dc(), k.w, k.h);
      const std::vector<std::string> repaintedRegions = regionIds();
      const std::vector<Color> expected = wholeFrame();
      EXPECT_EQ(differing(repainted, expected), 0);
      EXPECT_EQ(repaintedRegions, regionIds());
      EXPECT_GT(repaintedRegions.size(), 20u);
      if (second > 1) continue;

      EXPECT_GT(differing(before, expected), 500);  // the second shows
      std::vector<Rect> area{clientCover(clockLineRect(k.wide), k.w, k.h, logicalSize(k.wide))};
      std::vector<Rect> panel = countdownSecondRects(k.wide);
      panel.erase(panel.begin() + 3);
      for (const Rect& r : panel) area.push_back(clientCover(r, k.w, k.h, logicalSize(k.wide)));
      renderFrame(leftOut, k.w, k.h, st, fullscreen, hits, drawScreen, area);
      EXPECT_GT(differing(pixelsOf(leftOut.dc(), k.w, k.h), expected), 50);
    }

    DestroyWindow(w);
    windowBack.release();
  }
}

}  // namespace
}  // namespace qv
