// Frame cost of the core's screens, painted the way the window paints them: the window's back
// buffer, the logical mapping, the GDI painter with the window's memo of drawn pixels, drawFrame.
// Prints the median time of a normal, a fullscreen and a picker frame, and of the repaint after
// one displayed second of a running countdown (its rectangles redrawn over the frame before) in
// the normal and the fullscreen view, next to the bare block transfer of the same buffer; then the
// working set over a thousand whole frames whose figures and clock change, without and with the
// memo.
//
//   frame_bench.exe             the figures
//   frame_bench.exe --profile   the same, plus the time spent in each kind of primitive
//   frame_bench.exe --render D  one BMP per screen state into folder D (no timing), each state
//                               drawn twice, the second time from the memo; some of them again in
//                               high contrast (the system's black scheme, forced), and the host's
//                               windows in high contrast
//   frame_bench.exe --check     every screen state at 96 and 144 DPI drawn from the memo and
//                               without it: exit code 1 when a pixel differs
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/local_time.h"
#include "core/canvas/canvas_size.h"
#include "core/canvas/canvas_win32.h"
#include "core/model/countdown.h"
#include "core/model/precise.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/persist/config.h"
#include "core/screens/screens.h"
#include "draw/gdi_painter_win32.h"
#include "draw/dpi.h"
#include "draw/system_colors.h"
#include "host/model/palette.h"
#include "host/ui/compact_widget.h"
#include "host/ui/date_planner.h"
#include "host/ui/draw_helpers_win32.h"
#include "host/ui/finish_overlay.h"
#include "tests/win/win_test_support.h"

namespace {

using namespace qv;

constexpr int kFrames = 41;  // odd, so the median is one sample
constexpr int kWarmup = 3;

int64_t fakeNow = 0;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---- Model states ----

int64_t localMs(int y, int mo, int d, int h, int mi, int s) { return *fromLocal(LocalTime{y, mo, d, h, mi, s}); }

void baseState(int theme) {
  st = defaultState();
  st.Theme = theme;
  st.CustomAccent = rgb(125, 92, 220);
  st.CustomHint = rgb(63, 201, 176);
  st.AutoDarkTheme = 1;
  st.ShowClock = true;
  st.Mode = modeText(kModeNone);
  uiTab = modeText(kModeDay);
  fakeNow = localMs(2026, 1, 10, 10, 15, 42);
  setPreciseDrafts(fakeNow);
  dayDraft = 0;
  hourDraft = 0;
  settingsOpen = pickerOpen = false;
  fullscreen = false;
  currentClock = "2026-01-10 10:15:42";
}

void dayChosen(int theme) {
  baseState(theme);
  dayDraft = 7;
  setDay(7);
}

void hourChosen() {
  baseState(1);
  uiTab = modeText(kModeHour);
  hourDraft = 5;
  setHourLive(5, true);
}

void preciseApplied() {
  baseState(1);
  uiTab = modeText(kModePrecise);
  setDateDraft("2026-02-14");
  hhDraft = 18;
  mmDraft = 30;
  ssDraft = 0;
  applyPrecise();
}

// A 7-day run, 2 days, 3 hours, 4 minutes and 5 seconds in.
void running(int theme) {
  dayChosen(theme);
  st.Reminder = 2;
  startCountdown();
  fakeNow += 2 * kDayMs + 3 * kHourMs + 4 * 60'000 + 5'000;
}

void paused() {
  running(1);
  pauseCountdown();
  fakeNow += 60'000;
}

// What the ticker leaves when a run reaches zero.
void finished() {
  running(1);
  fakeNow = st.EndAt + 1'000;
  st.Running = false;
  st.PausedRemaining = 0;
}

void settingsPage() {
  running(1);
  settingsOpen = true;
}

void picker() {
  settingsPage();
  openPicker(PickerTarget::Accent);
}

void fullscreenView() {
  running(1);
  fullscreen = true;
}

void wide(const std::function<void()>& setUp) {
  setUp();
  fullscreen = true;
}

// ---- Frames ----

// Wraps the GDI painter and adds up the time of each kind of primitive.
class TimingPainter final : public Painter {
 public:
  enum Kind { Round, Text, Line, Circle, Cell, Glyph, kKinds };
  static inline std::array<double, kKinds> total{};
  static inline std::array<int, kKinds> count{};
  static constexpr std::array<const char*, kKinds> kNames{"fillRound", "drawText", "drawLine",
                                                          "drawCircle", "fillCell", "drawGlyph"};

  explicit TimingPainter(Painter& inner) : inner_(inner) {}
  void fillRound(Rect r, Color fill, Color border, int32_t rad) override {
    timed(Round, [&] { inner_.fillRound(r, fill, border, rad); });
  }
  void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) override {
    timed(Text, [&] { inner_.drawText(text, r, font, color, flags); });
  }
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override {
    timed(Line, [&] { inner_.drawLine(x1, y1, x2, y2, color, width); });
  }
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override {
    timed(Circle, [&] { inner_.drawCircle(cx, cy, rad, fill, border); });
  }
  void fillCell(Rect r, Color color) override {
    timed(Cell, [&] { inner_.fillCell(r, color); });
  }
  void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) override {
    timed(Glyph, [&] { inner_.drawGlyph(g, font, box, color); });
  }

 private:
  template <class F>
  void timed(Kind k, F&& f) {
    const double t0 = nowUs();
    f();
    total[k] += nowUs() - t0;
    ++count[k];
  }
  Painter& inner_;
};

bool profiling = false;

void drawCurrentScreen(Painter& dc, const Palette& p) {
  if (profiling) {
    TimingPainter timing(dc);
    Canvas c{timing, p, hits, internText, {}, {}, fullscreen};
    drawFrame(c);
  } else {
    Canvas c{dc, p, hits, internText, {}, {}, fullscreen};
    drawFrame(c);
  }
}

// The window's memo of drawn pixels; off, every frame is drawn whole.
FrameMemo memo;
bool memoOn = true;

void renderInto(const BackBuffer& target, int w, int h) {
  renderFrame(target, w, h, st, fullscreen, hits, drawCurrentScreen, {}, memoOn ? &memo : nullptr);
  GdiFlush();
}

// The client pixels the ticker invalidates when the displayed second and the clock move on.
std::vector<Rect> secondArea(int w, int h) {
  const CanvasSize canvas = logicalSize(fullscreen);
  std::vector<Rect> area{clientCover(clockLineRect(fullscreen), w, h, canvas)};
  for (const Rect& r : countdownSecondRects(fullscreen)) area.push_back(clientCover(r, w, h, canvas));
  return area;
}

// Median time of the repaint after one displayed second, over the frame before each time.
double secondTick(const BackBuffer& target, int w, int h) {
  renderInto(target, w, h);
  std::vector<double> frames;
  for (int i = 0; i < kWarmup + kFrames; ++i) {
    fakeNow += 1000;
    currentClock = formatDateTime(toLocal(fakeNow));
    const double t0 = nowUs();
    renderFrame(target, w, h, st, fullscreen, hits, drawCurrentScreen, secondArea(w, h), memoOn ? &memo : nullptr);
    GdiFlush();
    if (i >= kWarmup) frames.push_back(nowUs() - t0);
  }
  return median(frames);
}

// ---- Benchmark ----

struct Scene {
  const char* name;
  std::function<void()> setUp;
};

void bench(int w, int h) {
  HDC screen = GetDC(nullptr);
  BackBuffer back;
  back.ensure(screen, w, h);
  // The window's side of the transfer: a second buffer of the same format.
  HDC dstDC = CreateCompatibleDC(screen);
  HBITMAP dstBmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ dstOld = SelectObject(dstDC, dstBmp);

  std::vector<double> blits;
  for (int i = 0; i < kWarmup + kFrames; ++i) {
    const double t0 = nowUs();
    BitBlt(dstDC, 0, 0, w, h, back.dc(), 0, 0, SRCCOPY);
    GdiFlush();
    if (i >= kWarmup) blits.push_back(nowUs() - t0);
  }
  const double blit = median(blits);
  std::printf("%4d x %-4d  bare BitBlt %8.0f us  (%d bits per pixel)\n", w, h, blit, GetDeviceCaps(back.dc(), BITSPIXEL));

  const std::array<Scene, 3> scenes{{
      {"normal", [] { running(1); }},
      {"fullscreen", fullscreenView},
      {"picker", picker},
  }};
  for (const Scene& s : scenes) {
    s.setUp();
    TimingPainter::total.fill(0);
    TimingPainter::count.fill(0);
    const MemoCounts before = memo.pixels.counts();
    std::vector<double> frames;
    for (int i = 0; i < kWarmup + kFrames; ++i) {
      const double t0 = nowUs();
      renderInto(back, w, h);
      if (i >= kWarmup) frames.push_back(nowUs() - t0);
    }
    const double f = median(frames);
    std::printf("             %-11s %8.0f us  %6.1f x transfer  (%lld regions)\n", s.name, f, f / blit,
                static_cast<long long>(hits.len));
    if (profiling) {
      const int n = kWarmup + kFrames;
      for (int k = 0; k < TimingPainter::kKinds; ++k)
        if (TimingPainter::count[k])
          std::printf("               %-10s %5d calls %8.0f us per frame\n", TimingPainter::kNames[k],
                      TimingPainter::count[k] / n, TimingPainter::total[k] / n);
      const MemoCounts& after = memo.pixels.counts();
      std::printf("               memo: %.1f put back, %.1f drawn and kept, %.1f drawn only per frame; %zu KiB kept\n",
                  double(after.hits - before.hits) / n, double(after.misses - before.misses) / n,
                  double(after.uncached - before.uncached) / n, memo.pixels.bytes() >> 10);
    }
  }

  const std::array<Scene, 2> ticks{{
      {"second tick", [] { running(1); }},
      {"wide tick", fullscreenView},
  }};
  for (const Scene& s : ticks) {
    s.setUp();
    const double f = secondTick(back, w, h);
    std::printf("             %-11s %8.0f us  %6.1f x transfer  (%lld regions, %zu rectangles)\n", s.name, f,
                f / blit, static_cast<long long>(hits.len), secondArea(w, h).size());
  }

  SelectObject(dstDC, dstOld);
  DeleteObject(dstBmp);
  DeleteDC(dstDC);
  back.release();
  ReleaseDC(nullptr, screen);
}

// ---- Memory ----

size_t workingSet() {
  PROCESS_MEMORY_COUNTERS m{};
  m.cb = sizeof(m);
  return GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof(m)) ? m.WorkingSetSize : 0;
}

double mib(size_t bytes) { return double(bytes) / (1 << 20); }

// The working set over a thousand whole frames of a running countdown whose figures and clock
// move on each time, so that every frame brings texts not drawn before.
void memoryRun(int w, int h, bool withMemo) {
  constexpr int kRepaints = 1000;
  memoOn = withMemo;
  memo.pixels.clear();
  HDC screen = GetDC(nullptr);
  BackBuffer back;
  back.ensure(screen, w, h);
  running(1);
  const auto next = [&] {
    fakeNow += 1000;
    currentClock = formatDateTime(toLocal(fakeNow));
    renderInto(back, w, h);
  };
  for (int i = 0; i < kWarmup; ++i) next();
  const size_t start = workingSet();
  size_t peak = start;
  for (int i = 0; i < kRepaints; ++i) {
    next();
    peak = std::max(peak, workingSet());
  }
  const size_t end = workingSet();
  std::printf("%4d x %-4d  %d repaints %s memo: working set %.2f MiB at the start, %.2f at the end, %.2f at most"
              " (memo %zu KiB in %zu entries)\n",
              w, h, kRepaints, withMemo ? "with" : "without", mib(start), mib(end), mib(peak), memo.pixels.bytes() >> 10,
              memo.pixels.entries());
  back.release();
  ReleaseDC(nullptr, screen);
  memoOn = true;
}

// ---- Renders ----

bool writeBmp(const std::string& path, HDC dc, HBITMAP bmp, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as the file stores it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  const int stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> pixels(size_t(stride) * h);
  if (GetDIBits(dc, bmp, 0, h, pixels.data(), &bi, DIB_RGB_COLORS) != h) return false;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
  fh.bfSize = DWORD(fh.bfOffBits + pixels.size());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(&fh, sizeof(fh), 1, f);
  std::fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f);
  std::fwrite(pixels.data(), 1, pixels.size(), f);
  return std::fclose(f) == 0;
}

// The system's high-contrast black scheme.
constexpr SystemColors kBlackScheme{rgb(0, 0, 0),       rgb(255, 255, 255), rgb(26, 235, 255), rgb(0, 0, 0),
                                    rgb(0, 0, 0),       rgb(63, 242, 63),   rgb(255, 255, 0)};

// The state `setUp` makes, drawn in high contrast until the next shot's set-up.
void contrast(const std::function<void()>& setUp) {
  setUp();
  setHighContrast(kBlackScheme);
}

// The host's windows as their paints draw them, at 96 DPI, into one BMP each.
int renderHostWindows(const std::string& dir, HDC screen) {
  using namespace qv::host;
  ensureGDIPlus();
  setHighContrast(kBlackScheme);
  CoreState s;
  s.Theme = 1;
  s.Started = s.Running = true;
  s.TotalMs = 2 * kHourMs;
  s.EndAt = fakeNow + kHourMs;
  const struct {
    const char* file;
    Rect client;
    std::span<const HostFont> fonts;
    std::function<void(Painter&, Rect)> paint;
  } windows[] = {
      {"contrast_widget", kCompactClient, kCompactFonts,
       [&](Painter& p, Rect c) { paintCompact(p, c, s, kHourMs, CompactButton::None, CompactButton::Pause); }},
      {"contrast_planner", {0, 0, kDatePlannerW, kDatePlannerH}, kDatePlannerFonts,
       [&](Painter& p, Rect c) { paintDatePlanner(p, c, paletteFor(s), PlannerButton::None, PlannerStop::Apply); }},
      {"contrast_finish_card", {0, 0, kFinishCardW, kFinishCardH}, kFinishCardFonts,
       [](Painter& p, Rect c) { paintFinishCard(p, c, "目标 · 考试", FinishButton::None, FinishButton::Snooze5); }},
      {"contrast_reset_hint", {0, 0, kResetHintW, kResetHintH}, kResetHintFonts,
       [&](Painter& p, Rect c) { paintResetHint(p, c, s); }},
  };
  int failures = 0;
  for (const auto& w : windows) {
    BackBuffer back;
    back.ensure(screen, w.client.width(), w.client.height());
    const PaintFonts fonts(w.fonts, kBaseDpi);
    HostPainter painter(back.dc(), fonts.handles());
    w.paint(painter, w.client);
    const std::string path = dir + "\\" + w.file + ".bmp";
    if (!writeBmp(path, back.dc(), back.bitmap(), w.client.width(), w.client.height())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures;
}

struct Shot {
  std::string file;
  std::function<void()> setUp;
  int w, h;
};

// Every screen state at 96 DPI, then each again at the first window size and the screen of 144
// DPI (150 %).
std::vector<Shot> shots() {
  std::vector<Shot> at96{
      {"day_idle_7", [] { dayChosen(1); }, 1160, 900},
      {"hour_idle", hourChosen, 1160, 900},
      {"precise_applied", preciseApplied, 1160, 900},
      {"running", [] { running(1); }, 1160, 900},
      {"paused", paused, 1160, 900},
      {"finished", finished, 1160, 900},
      {"fullscreen", fullscreenView, 1920, 1080},
      {"settings", settingsPage, 1160, 900},
      {"picker", picker, 1160, 900},
      {"fullscreen_hour", [] { wide(hourChosen); }, 1920, 1080},
      {"fullscreen_precise", [] { wide(preciseApplied); }, 1920, 1080},
      {"settings_wide", [] { wide(settingsPage); }, 1920, 1080},
      {"picker_wide", [] { wide(picker); }, 1920, 1080},
      {"running_1920", [] { running(1); }, 1920, 1080},
      {"theme_0", [] { running(0); }, 1160, 900},
      {"theme_1", [] { running(1); }, 1160, 900},
      {"theme_2", [] { running(2); }, 1160, 900},
      {"theme_3", [] { running(3); }, 1160, 900},
      {"theme_4", [] { running(4); }, 1160, 900},
      {"contrast_running", [] { contrast([] { running(1); }); }, 1160, 900},
      {"contrast_finished", [] { contrast(finished); }, 1160, 900},
      {"contrast_settings", [] { contrast(settingsPage); }, 1160, 900},
      {"contrast_fullscreen", [] { contrast(fullscreenView); }, 1920, 1080},
  };
  std::vector<Shot> all = at96;
  for (const Shot& s : at96) all.push_back({s.file + "_144", s.setUp, s.w * 3 / 2, s.h * 3 / 2});
  return all;
}

// Draws the shot's state twice with the memo, so the second frame is put together from it.
void renderShot(BackBuffer& back, HDC screen, const Shot& s) {
  setHighContrast(std::nullopt);
  s.setUp();
  back.ensure(screen, s.w, s.h);
  memo.dpi = s.file.ends_with("_144") ? 144 : kBaseDpi;
  renderInto(back, s.w, s.h);
  renderInto(back, s.w, s.h);
}

int render(const std::string& dir) {
  HDC screen = GetDC(nullptr);
  BackBuffer back;
  int failures = 0;
  for (const Shot& s : shots()) {
    renderShot(back, screen, s);
    const std::string path = dir + "\\" + s.file + ".bmp";
    if (!writeBmp(path, back.dc(), back.bitmap(), s.w, s.h)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  failures += renderHostWindows(dir, screen);
  back.release();
  ReleaseDC(nullptr, screen);
  return failures == 0 ? 0 : 1;
}

std::vector<uint32_t> pixelsOf(const BackBuffer& back) {
  const PixelSurface s = back.pixels();
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < s.h; ++y) out.insert(out.end(), s.row(y), s.row(y) + s.w);
  return out;
}

// Each state drawn from the memo against the same state drawn whole without it. One memo serves
// all states in turn, as one window's memo serves its screens.
int check() {
  HDC screen = GetDC(nullptr);
  BackBuffer back;
  int differing = 0;
  const MemoCounts before = memo.pixels.counts();
  for (const Shot& s : shots()) {
    renderShot(back, screen, s);
    const std::vector<uint32_t> fromMemo = pixelsOf(back);
    memoOn = false;
    renderInto(back, s.w, s.h);
    memoOn = true;
    const std::vector<uint32_t> whole = pixelsOf(back);
    const size_t n = fromMemo.size() == whole.size() && !whole.empty()
                         ? size_t(std::count_if(whole.begin(), whole.end(),
                                                [&, i = size_t(0)](uint32_t p) mutable { return p != fromMemo[i++]; }))
                         : size_t(-1);
    if (n != 0) ++differing;
    std::printf("%-26s %4d x %-4d  %s (%zu pixels differ)\n", s.file.c_str(), s.w, s.h, n == 0 ? "same" : "DIFFERENT",
                n == size_t(-1) ? size_t(0) : n);
  }
  back.release();
  ReleaseDC(nullptr, screen);
  const MemoCounts& after = memo.pixels.counts();
  std::printf("memo: %llu put back, %llu drawn and kept, %llu drawn only\n",
              static_cast<unsigned long long>(after.hits - before.hits),
              static_cast<unsigned long long>(after.misses - before.misses),
              static_cast<unsigned long long>(after.uncached - before.uncached));
  // A check in which nothing came from the memo compared nothing.
  return differing == 0 && after.hits > before.hits ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  initFonts(qvCoreShared.ext);
  configPath = "C:\\users\\quorvell\\AppData\\Roaming\\QuorvellFinal\\countdown.json";
  const ClockOverride clock([] { return fakeNow; });
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--render" && argc > 2) return render(argv[2]);
  if (mode == "--check") return check();
  profiling = mode == "--profile";
  bench(1160, 900);
  bench(1920, 1080);
  for (const bool withMemo : {false, true}) memoryRun(1160, 900, withMemo);
  return 0;
}
