// What one displayed second changes, drawn with the recording painter: every call that differs
// lies inside the rectangles the ticker repaints, and a frame drawn only there keeps its whole
// hit list.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/local_time.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/screens/screens.h"
#include "draw/area_painter.h"
#include "draw/hits.h"
#include "draw/recording_painter.h"

namespace qv {
namespace {

using K = DrawCall::Kind;
constexpr int64_t kNow = 1'767'000'000'000;
constexpr int64_t kDayMs = 86'400'000;

struct Region {
  std::string id;
  Rect r;
  bool enabled;
  friend bool operator==(const Region&, const Region&) = default;
};

struct Frame {
  std::vector<DrawCall> calls;
  std::vector<Region> regions;
};

// The rectangle a recorded call draws within.
Rect extentOf(const DrawCall& c) {
  switch (c.kind) {
    case K::Line:
      return {std::min(c.r.Left, c.r.Right) - c.size, std::min(c.r.Top, c.r.Bottom) - c.size,
              std::max(c.r.Left, c.r.Right) + c.size, std::max(c.r.Top, c.r.Bottom) + c.size};
    case K::Circle:
      return {c.r.Left - c.r.Right, c.r.Top - c.r.Right, c.r.Left + c.r.Right, c.r.Top + c.r.Right};
    default:
      return c.r;
  }
}

bool insideOneOf(Rect e, const std::vector<Rect>& rects) {
  return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
    return r.Left <= e.Left && e.Right <= r.Right && r.Top <= e.Top && e.Bottom <= r.Bottom;
  });
}

std::vector<std::string> textsOf(const std::vector<DrawCall>& calls) {
  std::vector<std::string> out;
  for (const DrawCall& c : calls)
    if (c.kind == K::Text) out.push_back(c.text);
  return out;
}

class SecondTickTest : public testing::Test {
 protected:
  void SetUp() override {
    st = defaultState();
    st.Theme = 1;
    st.ShowClock = true;
    uiTab = modeText(kModeDay);
    settingsOpen = false;
    run(7 * kDayMs, kDayMs);
  }
  // A day-mode run of `totalMs` with `leftMs` to go at kNow.
  void run(int64_t totalMs, int64_t leftMs) {
    st.Mode = modeText(kModeDay);
    st.Days = totalMs / kDayMs;
    st.TotalMs = totalMs;
    st.Started = st.Running = true;
    st.EndAt = kNow + leftMs;
    st.StartAt = st.EndAt - totalMs;
  }
  void TearDown() override {
    releaseHits(hits);
    settingsOpen = false;
  }

  // The frame at instant `at`, drawn whole, or only where it meets `area`.
  Frame draw(int64_t at, bool wide, std::span<const Rect> area = {}) {
    now = at;
    currentClock = formatDateTime(toLocal(at));
    RecordingPainter rec;
    AreaPainter partial(rec, area);
    resetHits(hits);
    Canvas c{area.empty() ? static_cast<Painter&>(rec) : partial, palette(st), hits, internText, {}, {}, wide};
    drawFrame(c);
    Frame f{rec.calls, {}};
    for (int64_t i = 0; i < hits.len; ++i) {
      const HitRecord& h = hits.ptr[i];
      f.regions.push_back({std::string(textView(h.id)), {h.Left, h.Top, h.Right, h.Bottom}, h.enabled != 0});
    }
    return f;
  }

  static std::vector<Rect> tickRects(bool wide) {
    std::vector<Rect> out{clockLineRect(wide)};
    const std::vector<Rect> panel = countdownSecondRects(wide);
    out.insert(out.end(), panel.begin(), panel.end());
    return out;
  }

  int64_t now = kNow;
  ClockOverride clock{[this] { return now; }};
  HitList hits;
};

TEST_F(SecondTickTest, EverythingASecondChangesLiesInTheRepaintedRectangles) {
  struct Case {
    int64_t totalMs, leftMs;
    int changes;  // at least, with the panel in view
  };
  // One day left: the clock and all four numbers change. A short run: the percentage too.
  for (const Case k : {Case{7 * kDayMs, kDayMs, 5}, Case{kDayMs / 24, kDayMs / 48, 4}}) {
    for (const bool wide : {false, true}) {
      for (const bool settings : {false, true}) {
        SCOPED_TRACE(testing::Message() << k.totalMs << " ms run, wide " << wide << ", settings " << settings);
        run(k.totalMs, k.leftMs);
        settingsOpen = settings;
        const Frame before = draw(kNow, wide);
        const Frame after = draw(kNow + 1000, wide);
        ASSERT_EQ(before.calls.size(), after.calls.size());
        const std::vector<Rect> rects = tickRects(wide);
        int changed = 0;
        for (size_t i = 0; i < after.calls.size(); ++i) {
          if (before.calls[i] == after.calls[i]) continue;
          ++changed;
          EXPECT_TRUE(insideOneOf(extentOf(before.calls[i]), rects) && insideOneOf(extentOf(after.calls[i]), rects))
              << "call " << i << " \"" << after.calls[i].text << "\"";
        }
        EXPECT_GE(changed, settings ? 1 : k.changes);
        EXPECT_EQ(before.regions, after.regions);
      }
    }
  }
}

TEST_F(SecondTickTest, AFrameDrawnOnlyInThoseRectanglesKeepsItsWholeHitList) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(testing::Message() << "wide " << wide);
    const Frame full = draw(kNow, wide);
    const std::vector<Rect> rects = tickRects(wide);
    const Frame part = draw(kNow, wide, rects);
    EXPECT_EQ(part.regions, full.regions);
    EXPECT_GT(part.regions.size(), 20u);

    // Of the texts, exactly those of the repainted rectangles: the clock, the numbers, the percentage.
    std::vector<std::string> expected;
    for (const DrawCall& c : full.calls)
      if (c.kind == K::Text && std::find(rects.begin(), rects.end(), c.r) != rects.end()) expected.push_back(c.text);
    EXPECT_EQ(expected.size(), 6u);
    EXPECT_EQ(textsOf(part.calls), expected);
    EXPECT_GT(textsOf(full.calls).size(), 30u);

    // The rest are shapes under them, in the order of the whole frame.
    auto from = full.calls.begin();
    for (const DrawCall& c : part.calls) {
      from = std::find(from, full.calls.end(), c);
      ASSERT_NE(from, full.calls.end()) << "\"" << c.text << "\"";
      ++from;
    }
  }
}

}  // namespace
}  // namespace qv
