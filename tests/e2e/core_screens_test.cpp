// Every screen of the core as a user reaches it, photographed under Wine into the screenshot
// folder. States a user would need days to reach are seeded as countdown.json before the start;
// the rest is clicked and typed. Pixels sampled against the real palette make a broken renderer
// fail; the photographs are for looking at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/clock.h"
#include "contract/names.h"
#include "core/canvas/canvas_size.h"
#include "core/canvas/palette.h"
#include "core/persist/codec.h"
#include "core/screens/picker.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {


// Where the user clicks, in logical units.
constexpr Rect kTabHour{300, 224, 400, 260};
constexpr Rect kTabPrecise{415, 224, 535, 260};
constexpr Rect kSettingsButton{990, 40, 1035, 80};
constexpr Rect kEditAccentButton{383, 323, 525, 362};
// A spot without any region on either canvas, where the pointer rests so no hover look shows.
constexpr Point kRest{20, 885};

// Sample points, in logical units: clear of every text and rounded corner.
constexpr Point kCorner{2, 2};                  // the frame's own background
constexpr Point kGoalCard{900, 140};            // goal card surface
constexpr Point kStartFill{68, 805};            // start button, left of its label
constexpr Point kProgressLeft{70, 649};         // start of the progress track
constexpr Point kProgressRight{1090, 649};      // end of the progress track
constexpr Point kFooterOrPage{52, 830};         // footer strip, or the settings page below its cards
constexpr Point kHourTabBar{350, 256};          // under "按小时" when it is the active tab
constexpr Point kPreciseTabBar{475, 256};       // under "精确时间" when it is the active tab
constexpr Point kFirstHueBand{75 + 640, 353};   // top band of the picker's hue bar


// A day countdown of `days`, chosen and not started, in the given theme.
State chosenDays(int64_t days, int64_t theme) {
  State s;
  s.Mode = TextRef::of("day");
  s.Days = days;
  s.TotalMs = days * kDayMs;
  s.PreviewRemaining = s.TotalMs;
  s.Theme = theme;
  return s;
}

// A three-day countdown started five hours ago: running, paused or with nothing left.
enum class Phase { Running, Paused, Finished };
State startedThreeDays(Phase phase) {
  State s = chosenDays(3, 1);
  const int64_t now = nowMs();
  s.Started = true;
  s.StartAt = now - 5 * kHourMs;
  s.EndAt = s.StartAt + s.TotalMs;
  s.Running = phase == Phase::Running;
  s.PausedRemaining = phase == Phase::Paused ? s.EndAt - now : 0;
  s.PreviewRemaining = 0;
  return s;
}

// One run of the core, optionally from a seeded countdown.json, driven by real X input.
class CoreRun {
 public:
  explicit CoreRun(const std::optional<State>& seed = std::nullopt) : app_(winBuildDir() + "/core/Quorvell_core.exe") {
    if (!seed) return;
    const std::filesystem::path dir = std::filesystem::path(app_.appData()) / kCoreDataFolder;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "countdown.json", std::ios::binary) << encodeState(*seed);
  }

  ::testing::AssertionResult start() {
    if (!app_.launch()) return ::testing::AssertionFailure() << "the core did not start";
    return refresh();
  }

  // Presses F11 and waits for the window to take the whole screen.
  ::testing::AssertionResult enterFullscreen() {
    rest();
    if (run("xdotool key F11").exitCode != 0) return ::testing::AssertionFailure() << "xdotool key failed";
    fullscreen_ = true;
    sleepMs(800);
    if (auto r = refresh(); !r) return r;
    if (w_->originX != 0 || w_->originY != 0 || w_->clientW < 1900)
      return ::testing::AssertionFailure() << "F11 left the window at " << w_->originX << "," << w_->originY
                                           << " size " << w_->clientW << "x" << w_->clientH;
    return ::testing::AssertionSuccess();
  }

  // A real click in the middle of a logical rectangle, then the pointer moves out of the way.
  bool click(Rect logical) {
    const Point a = toScreen({logical.Left, logical.Top}), b = toScreen({logical.Right, logical.Bottom});
    const bool ok = clickAt((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    sleepMs(300);
    rest();
    return ok;
  }

  // The client area as build/screenshots/<name>.png.
  std::optional<std::string> shot(const std::string& name) {
    rest();
    sleepMs(500);
    const auto full = screenshot(name);
    if (!full) return std::nullopt;
    const std::string geometry = std::to_string(w_->clientW) + "x" + std::to_string(w_->clientH) + "+" +
                                 std::to_string(w_->originX) + "+" + std::to_string(w_->originY);
    if (run("convert " + shellQuote(*full) + " -crop " + geometry + " +repage " + shellQuote(*full)).exitCode != 0)
      return std::nullopt;
    return full;
  }

  // The colour of a logical point in a photograph taken by shot().
  std::optional<uint32_t> pixel(const std::string& png, Point logical) const {
    const Rect r = logicalToClient({logical.X, logical.Y, logical.X + 1, logical.Y + 1}, w_->clientW, w_->clientH,
                                   logicalSize(fullscreen_));
    return pixelAt(png, r.Left, r.Top);
  }

  ::testing::AssertionResult close() {
    if (!app_.postClose(w_->hwnd)) return ::testing::AssertionFailure() << "WM_CLOSE not posted";
    if (!app_.waitExit(10000)) return ::testing::AssertionFailure() << "the core did not end";
    return ::testing::AssertionSuccess();
  }

 private:
  ::testing::AssertionResult refresh() {
    w_ = app_.findWindow(kCoreWindowClass);
    if (!w_) return ::testing::AssertionFailure() << "no core window";
    sleepMs(700);  // the first frames
    return ::testing::AssertionSuccess();
  }

  Point toScreen(Point logical) const { return logicalToScreen(*w_, logical, fullscreen_); }

  void rest() {
    const Point p = toScreen(kRest);
    run("xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y));
  }

  WineApp app_;
  std::optional<WindowInfo> w_;
  bool fullscreen_ = false;
};

TEST(CoreScreens, IdleTabsSettingsAndPicker) {
  CoreRun core;
  ASSERT_TRUE(core.start());
  const Palette p = palette(State{});

  const auto day = core.shot("core_day_idle");
  ASSERT_TRUE(day);
  EXPECT_EQ(core.pixel(*day, kCorner), screenRgb(p.bg));
  EXPECT_EQ(core.pixel(*day, kFooterOrPage), screenRgb(p.footer));
  EXPECT_EQ(core.pixel(*day, kHourTabBar), screenRgb(p.panel)) << "no bar under an inactive tab";

  ASSERT_TRUE(core.click(kTabHour));
  const auto hour = core.shot("core_hour_idle");
  ASSERT_TRUE(hour);
  EXPECT_EQ(core.pixel(*hour, kHourTabBar), screenRgb(p.hint)) << "the hour tab is not active";

  ASSERT_TRUE(core.click(kTabPrecise));
  const auto precise = core.shot("core_precise_idle");
  ASSERT_TRUE(precise);
  EXPECT_EQ(core.pixel(*precise, kPreciseTabBar), screenRgb(p.hint)) << "the precise tab is not active";
  EXPECT_EQ(core.pixel(*precise, kHourTabBar), screenRgb(p.panel));

  ASSERT_TRUE(core.click(kSettingsButton));
  const auto settings = core.shot("core_settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(core.pixel(*settings, kFooterOrPage), screenRgb(p.panel)) << "the settings page is not shown";

  ASSERT_TRUE(core.click(kEditAccentButton));
  const auto picker = core.shot("core_picker");
  ASSERT_TRUE(picker);
  EXPECT_EQ(core.pixel(*picker, kFirstHueBand), screenRgb(hsvToColor(0, 1, 1))) << "no hue bar";

  EXPECT_TRUE(core.close());
}

TEST(CoreScreens, CountdownStates) {
  const Palette p = palette(startedThreeDays(Phase::Running));
  struct Case {
    Phase phase;
    const char* name;
    Point accentAt, trackAt;  // a completed share fills the track from the left
  };
  const Case cases[] = {
      {Phase::Running, "core_running", kProgressLeft, kProgressRight},
      {Phase::Paused, "core_paused", kProgressLeft, kProgressRight},
      {Phase::Finished, "core_finished", kProgressRight, kProgressRight},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CoreRun core(startedThreeDays(k.phase));
    ASSERT_TRUE(core.start());
    const auto png = core.shot(k.name);
    ASSERT_TRUE(png);
    EXPECT_EQ(core.pixel(*png, k.accentAt), screenRgb(p.accent));
    if (k.phase != Phase::Finished) {
      EXPECT_EQ(core.pixel(*png, k.trackAt), screenRgb(p.track));
    }
    // A started countdown cannot be started again.
    EXPECT_NE(core.pixel(*png, kStartFill), screenRgb(p.accent));

    if (k.phase == Phase::Running) {
      ASSERT_TRUE(core.enterFullscreen());
      const auto full = core.shot("core_fullscreen_running");
      ASSERT_TRUE(full);
      EXPECT_EQ(core.pixel(*full, kCorner), screenRgb(p.bg));
      // The hero panel's progress track starts at x 97, y 475.
      EXPECT_EQ(core.pixel(*full, {105, 481}), screenRgb(p.accent));
    }
    EXPECT_TRUE(core.close());
  }
}

TEST(CoreScreens, EveryThemePaintsItsPalette) {
  for (int64_t theme = 0; theme <= 4; ++theme) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    const State seed = chosenDays(7, theme);
    const Palette p = palette(seed);
    CoreRun core(seed);
    ASSERT_TRUE(core.start());
    const auto png = core.shot("core_theme_" + std::to_string(theme));
    ASSERT_TRUE(png);
    EXPECT_EQ(core.pixel(*png, kCorner), screenRgb(p.bg));
    EXPECT_EQ(core.pixel(*png, kGoalCard), screenRgb(p.panel));
    EXPECT_EQ(core.pixel(*png, kStartFill), screenRgb(p.accent)) << "the start button is not in the accent";
    EXPECT_EQ(core.pixel(*png, kProgressLeft), screenRgb(p.track)) << "nothing is completed before the start";
    EXPECT_TRUE(core.close());
  }
}

}  // namespace
}  // namespace qv::e2e
