// The programs at 100 %, 150 % and 200 %: in a Wine prefix of the test's own, with the system DPI
// set through LogPixels and the Wine server restarted, the core opens with its canvas scaled for
// the DPI (cut to the 1920 x 1080 screen where it does not fit) and the compact widget at
// 620 x 220 scaled. The core's inline editor is opened on the precise date for a screenshot, and
// a core at 96 DPI told that its monitor became 144 DPI, without a suggested rectangle (one from
// another process cannot reach it), keeps its centre and scales its size by 144 / 96. At 150 %
// the core is cut to the screen and draws smaller than the DPI says: the reset hint after a finish
// is sized as the drawing is. At 150 % and 200 % the finish card is 420 x 130 scaled, inside its
// veil and the screen.
// The expected sizes are figures measured under Wine; the screenshots are kept for a person to
// look at, and the sizes are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/files.h"
#include "contract/names.h"
#include "core/canvas/palette.h"
#include "core/model/shared.h"
#include "core/persist/codec.h"
#include "host/names.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host_fixture.h"

namespace qv::e2e {
namespace {

// The shared prefix stays at 96 DPI: the test works on a copy and puts the variable back.
class DpiPrefix {
 public:
  DpiPrefix() : shared_(std::getenv("WINEPREFIX") ? std::getenv("WINEPREFIX") : "") {
    own_ = shared_ + "-dpi";
    ready_ = !shared_.empty() && run("rm -rf " + shellQuote(own_) + " && cp -a " + shellQuote(shared_) + " " +
                                         shellQuote(own_), 600).exitCode == 0;
    if (ready_) setenv("WINEPREFIX", own_.c_str(), 1);
  }
  ~DpiPrefix() {
    if (!ready_) return;
    run("wineserver -k", 60);
    setenv("WINEPREFIX", shared_.c_str(), 1);
    run("rm -rf " + shellQuote(own_), 120);
  }
  bool ready() const { return ready_; }
  bool setDpi(int32_t dpi) const {
    return run("wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d " + std::to_string(dpi) +
                   " /f && timeout 60 wineserver -w",
               120).exitCode == 0;
  }

 private:
  std::string shared_, own_;
  bool ready_ = false;
};

void endAll() {
  endOwnersOf(host::kControllerClass);
  endCores();
}

constexpr int kWaitMs = 20000;

// Waits until the screen shows `rgb` at `at`; the last screenshot is kept under `name`.
bool waitShows(const std::string& name, Point at, uint32_t rgb) {
  for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(200)) {
    const auto shot = screenshot(name);
    if (shot && pixelAt(*shot, at.X, at.Y) == rgb) return true;
  }
  return false;
}

// A pixel just inside the left edge of a region, on its middle line: the region's fill.
Point insideLeft(const WindowInfo& w, Rect logical) {
  return logicalToScreen(w, {logical.Left + 5, (logical.Top + logical.Bottom) / 2});
}

// Until the core window lies at r, bounded; where it lay last.
Rect waitWindowAt(const WineApp& core, Rect r) {
  Rect last{};
  for (const int64_t end = nowMs() + kWaitMs; nowMs() < end && last != r; sleepMs(100))
    if (const auto w = core.findWindow(kCoreWindowClass, 1000)) last = {w->left, w->top, w->right, w->bottom};
  return last;
}

struct DpiCase {
  int32_t dpi;
  int coreClientW, coreClientH;  // the canvas scaled, cut to the screen less the window's frame
  int widgetW, widgetH;
};
constexpr DpiCase kCases[] = {
    {96, 1160, 900, 620, 220},
    {144, 1740, 1042, 930, 330},
    {192, 1910, 1033, 1240, 440},
};

TEST(Dpi, TheCoreAndTheWidgetOpenScaledForTheSystemDpi) {
  const DpiPrefix prefix;
  ASSERT_TRUE(prefix.ready()) << "the test's own prefix could not be made";
  const Palette look = palette(defaultState());
  for (const DpiCase& c : kCases) {
    SCOPED_TRACE(c.dpi);
    const std::string at = std::to_string(c.dpi);
    ASSERT_TRUE(prefix.setDpi(c.dpi));
    {
      WineApp core(winBuildDir() + "/core/Quorvell_core.exe");
      ASSERT_TRUE(core.launch());
      const auto w = core.findWindow(kCoreWindowClass);
      ASSERT_TRUE(w) << "no core window";
      std::printf("%d DPI: core window %dx%d at (%d, %d), client %dx%d\n", c.dpi, w->right - w->left,
                  w->bottom - w->top, w->left, w->top, w->clientW, w->clientH);
      EXPECT_EQ(w->clientW, c.coreClientW);
      EXPECT_EQ(w->clientH, c.coreClientH);
      EXPECT_TRUE(waitShows("dpi_core_" + at, insideLeft(*w, regionOf("edit_day")), screenRgb(look.edit)))
          << "the day box never showed";

      // The precise view's date in the inline editor, whose text must fit its box.
      const View precise{kModePrecise};
      ASSERT_TRUE(clickAt(screenOfRegion(*w, "tab_precise").X, screenOfRegion(*w, "tab_precise").Y));
      EXPECT_TRUE(waitShows("dpi_core_precise_" + at, insideLeft(*w, regionOf("edit_date", precise)),
                            screenRgb(look.edit)))
          << "the precise view never showed";
      ASSERT_TRUE(clickAt(screenOfRegion(*w, "edit_date", precise).X, screenOfRegion(*w, "edit_date", precise).Y));
      EXPECT_EQ(probe("ping " + std::to_string(w->hwnd) + " 10000").exitCode, 0);
      EXPECT_TRUE(screenshot("dpi_core_editor_" + at));

      if (c.dpi == 96) {
        // 1168 x 927 at (376, 76) becomes 1752 x 1391 about the same centre, then lies inside the
        // 1920 x 1080 work area of this screen, cut to its height, its title bar on the screen.
        EXPECT_EQ(probe("dpichanged " + std::to_string(w->hwnd) + " 144").exitCode, 0);
        const Rect want{84, 0, 1836, 1080};
        const Rect got = waitWindowAt(core, want);
        EXPECT_EQ(got, want) << "the core lies at " << got.Left << "," << got.Top << "," << got.Right << "," << got.Bottom;
        EXPECT_TRUE(screenshot("dpi_core_changed_to_144"));
      }
      ASSERT_TRUE(core.postClose(w->hwnd));
      EXPECT_TRUE(core.waitExit(10000));
    }
    {
      WineApp hostApp(winBuildDir() + "/host/Quorvell.exe");
      ASSERT_TRUE(hostApp.launch({"--compact"}));
      const auto widget = findWindowOf(host::kCompactClass, 0, 30000);
      ASSERT_TRUE(widget) << "no compact widget";
      std::printf("%d DPI: compact widget %dx%d\n", c.dpi, widget->clientW, widget->clientH);
      EXPECT_EQ(widget->clientW, c.widgetW);
      EXPECT_EQ(widget->clientH, c.widgetH);
      EXPECT_EQ(probe("ping " + std::to_string(widget->hwnd) + " 10000").exitCode, 0);
      EXPECT_TRUE(screenshot("dpi_widget_" + at));
      endAll();
    }
  }
}

// Starts the host on an hour countdown that ends 20 s later and waits for its finish card.
std::optional<WindowInfo> finishCardOf(WineApp& host) {
  useSharedTimeZone();
  const std::filesystem::path config = std::filesystem::path(host.appData()) / kCoreDataFolder / kCoreConfigFile;
  std::filesystem::create_directories(config.parent_path());
  const int64_t endAt = nowMs() + 20'000;
  if (!writeFile(config, encodeState(hourCountdownEndingAt(endAt))) || !host.launch()) return std::nullopt;
  return findWindowOf(host::kFinishCardClass, host.pid(), int(endAt - nowMs()) + kWaitMs);
}

struct FinishCase {
  int32_t dpi;
  int cardW, cardH;  // 420 x 130 at 96 DPI, scaled
};
constexpr FinishCase kFinishCases[] = {{144, 630, 195}, {192, 840, 260}};

// The finish card is sized for the DPI, centred on the veil over the core window (cut to the
// screen), and lies wholly inside the veil and the 1920 x 1080 monitor.
TEST(Dpi, TheFinishCardIsScaledAndLiesInsideTheVeilAndTheMonitor) {
  const DpiPrefix prefix;
  ASSERT_TRUE(prefix.ready()) << "the test's own prefix could not be made";
  for (const FinishCase& c : kFinishCases) {
    SCOPED_TRACE(c.dpi);
    ASSERT_TRUE(prefix.setDpi(c.dpi));
    WineApp host(winBuildDir() + "/host/Quorvell.exe");
    const auto card = finishCardOf(host);
    ASSERT_TRUE(card) << "no finish card";
    const auto veil = findWindowOf(host::kFinishVeilClass, host.pid(), kWaitMs);
    ASSERT_TRUE(veil) << "no finish veil";
    std::printf("%d DPI: finish card %dx%d at (%d, %d), veil (%d, %d)-(%d, %d)\n", c.dpi, card->clientW, card->clientH,
                card->left, card->top, veil->left, veil->top, veil->right, veil->bottom);
    EXPECT_EQ(card->clientW, c.cardW);
    EXPECT_EQ(card->clientH, c.cardH);
    EXPECT_EQ(card->right - card->left, c.cardW) << "the card has no frame";
    EXPECT_EQ(card->bottom - card->top, c.cardH) << "the card has no frame";
    EXPECT_GE(card->left, veil->left);
    EXPECT_GE(card->top, veil->top);
    EXPECT_LE(card->right, veil->right);
    EXPECT_LE(card->bottom, veil->bottom);
    for (const WindowInfo* w : {&*card, &*veil}) {
      EXPECT_GE(w->left, 0);
      EXPECT_GE(w->top, 0);
      EXPECT_LE(w->right, 1920);
      EXPECT_LE(w->bottom, 1080);
    }
    // Left of the buttons, halfway down: the card's own colour once the screen shows it.
    const Point face{card->left + card->clientW / 10, card->top + card->clientH / 2};
    EXPECT_TRUE(waitShows("dpi_finish_card_" + std::to_string(c.dpi), face, 0x5E5BE0u)) << "the card never showed";
    const auto core = findWindowOf(kCoreWindowClass, 0, kWaitMs);
    ASSERT_TRUE(core);
    ASSERT_TRUE(host.postClose(core->hwnd));
    EXPECT_TRUE(host.waitExit(15000));
    endAll();
  }
}

TEST(Dpi, AtOneHundredFiftyPercentTheResetHintIsSizedAsTheCutCoreDraws) {
  const DpiPrefix prefix;
  ASSERT_TRUE(prefix.ready()) << "the test's own prefix could not be made";
  ASSERT_TRUE(prefix.setDpi(144));
  WineApp host(winBuildDir() + "/host/Quorvell.exe");
  const auto card = finishCardOf(host);
  ASSERT_TRUE(card) << "no finish card";
  ASSERT_TRUE(clickAt(card->left + 30, card->top + 30));
  const auto hint = findWindowOf(host::kResetHintClass, host.pid(), kWaitMs);
  ASSERT_TRUE(hint) << "no reset hint after the dismissal";
  const auto core = findWindowOf(kCoreWindowClass, 0, kWaitMs);
  ASSERT_TRUE(core);
  const Point resetTop = logicalToScreen(*core, {centre(regionOf("reset")).X, regionOf("reset").Top});
  std::printf("144 DPI: core client %dx%d, hint %dx%d at (%d, %d), reset button's top centre (%d, %d)\n",
              core->clientW, core->clientH, hint->clientW, hint->clientH, hint->left, hint->top, resetTop.X,
              resetTop.Y);
  // The host keeps the core 12 pixels inside the screen: 1740 x 1006 draws the canvas at 1.118, as
  // 107 DPI would, so the hint is 319 x 36 and 6 pixels above the button (429 x 48 at the DPI's 1.5).
  EXPECT_EQ(core->clientW, 1740);
  EXPECT_EQ(core->clientH, 1006);
  EXPECT_EQ(hint->clientW, 319);
  EXPECT_EQ(hint->clientH, 36);
  EXPECT_NEAR(hint->bottom + 6, resetTop.Y, 1);
  EXPECT_EQ(probe("ping " + std::to_string(hint->hwnd) + " 10000").exitCode, 0);
  EXPECT_TRUE(screenshot("dpi_reset_hint_144"));
  ASSERT_TRUE(host.postClose(core->hwnd));
  EXPECT_TRUE(host.waitExit(15000));
  endAll();
}

}  // namespace
}  // namespace qv::e2e
