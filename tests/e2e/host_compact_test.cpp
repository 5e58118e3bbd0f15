// The compact widget over the real core under Wine, driven by real X input: the core's compact
// button opens it and parks the core window, its buttons drive the core and so does the keyboard,
// "×" and Escape give the core window back, a drop near an edge snaps and is remembered across a
// restart of the host, and the finish overlay covers the widget. The core's regions come from
// drawing its frame natively, the widget's buttons from the host's own layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/files.h"
#include "contract/names.h"
#include "core/model/shared.h"
#include "core/persist/codec.h"
#include "draw/colors.h"
#include "host/model/palette.h"
#include "host/ui/compact_widget.h"
#include "host/ui/draw_helpers.h"
#include "host/names.h"
#include "tests/e2e/access_reading.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host_fixture.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kWidgetClass = host::kCompactClass;
constexpr const char* kVeilClass = host::kFinishVeilClass;
constexpr int kWaitMs = kHostWaitMs;
constexpr uint32_t kTopMost = 0x8, kToolWindow = 0x80;
constexpr int kParkedAt = -32000;
constexpr int kDoubleClickMs = 600;  // past the system's double-click time (500 ms unless changed)

std::string hostExe() { return winBuildDir() + "/host/Quorvell.exe"; }

bool xdo(const std::string& args) { return run("xdotool " + args).exitCode == 0; }

Rect windowRect(const WindowInfo& w) { return {w.left, w.top, w.right, w.bottom}; }

State dayChosen() {
  State s = defaultState();
  s.Mode = modeText(kModeDay);
  s.Days = 1;
  s.TotalMs = kDayMs;
  s.PausedRemaining = s.PreviewRemaining = kDayMs;
  return s;
}

class HostCompact : public ::testing::Test {
 protected:
  void SetUp() override { endCores(); }
  void TearDown() override { endCores(); }

  fs::path configPath() const { return fs::path(host->appData()) / kCoreDataFolder / kCoreConfigFile; }
  fs::path addonPath() const { return fs::path(host->localAppData()) / kHostDataFolder / "addon1400.json"; }

  void seed(const State& s) {
    fs::create_directories(configPath().parent_path());
    ASSERT_TRUE(writeFile(configPath(), encodeState(s)));
  }

  // Starts the host and waits until the core window it shows is in front, which the host's first
  // tick brings it.
  void start() {
    ASSERT_TRUE(host->launch());
    const auto w = findWindowOf(kCoreWindowClass, 0, 30000);
    ASSERT_TRUE(w) << "no core window appeared";
    ASSERT_TRUE(waitForeground(w->hwnd)) << "the core window never came forward";
    refreshCore();
  }

  void refreshCore() {
    const auto w = findWindowOf(kCoreWindowClass, 0, 2000);
    ASSERT_TRUE(w);
    core = *w;
  }

  // Presses the core's compact button and waits for the widget.
  void openWidget() {
    ASSERT_TRUE(clickAt(screenOfRegion(core, "compact").X, screenOfRegion(core, "compact").Y));
    const auto w = findWindowOf(kWidgetClass, host->pid(), kWaitMs);
    ASSERT_TRUE(w) << "the core's compact button opened no widget";
    widget = *w;
  }

  // A screenshot once the widget shows its panel in the theme's colours with `lit` filled in the
  // accent; the window system can take a moment to show a new paint after the core was parked.
  void shootWidget(const std::string& name, int64_t theme, Rect lit) {
    host::CoreState s;
    s.Theme = theme;
    const host::Palette pal = host::paletteFor(s);
    // Between the buttons and the content: plain panel. Inside the lit button, left of its label.
    const Point plain{widget.originX + 106, widget.originY + 100};
    const Point button{widget.originX + lit.Left + 8, widget.originY + (lit.Top + lit.Bottom) / 2};
    std::optional<uint32_t> panel, accent;
    const int64_t end = nowMs() + kWaitMs;
    do {
      const auto shot = screenshot(name);
      ASSERT_TRUE(shot);
      panel = pixelAt(*shot, plain.X, plain.Y);
      accent = pixelAt(*shot, button.X, button.Y);
      if (panel == screenRgb(pal.panel) && accent == screenRgb(pal.accent)) return;
      sleepMs(250);
    } while (nowMs() < end);
    FAIL() << "the widget is not on screen as painted: panel " << std::hex << panel.value_or(0) << ", button "
           << accent.value_or(0);
  }

  // Starts the host on a day chosen, opens the widget and gives it the keyboard with a click on its
  // panel, as a user does before typing.
  void openReadyWidgetWithKeyboard() {
    seed(dayChosen());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openWidget());
    ASSERT_TRUE(clickAt(widget.originX + 300, widget.originY + 30));
    ASSERT_TRUE(waitForeground(widget.hwnd)) << "the widget did not take the keyboard";
  }

  void clickWidget(Rect button) {
    const Point c{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
    ASSERT_TRUE(clickAt(widget.originX + c.X, widget.originY + c.Y));
  }

  std::optional<json> waitConfig(const std::function<bool(const json&)>& ok) const {
    return waitJson(configPath(), ok);
  }

  // Moves a window from outside, as a change of screens would leave it.
  static void moveWindow(uint64_t hwnd, Point at) {
    ASSERT_EQ(probe("move " + std::to_string(hwnd) + " " + std::to_string(at.X) + " " + std::to_string(at.Y)).exitCode,
              0);
  }
  void moveWidget(Point at) { moveWindow(widget.hwnd, at); }

  // Waits until the visible window of the class lies wholly inside the work area of its monitor.
  static std::optional<WindowInfo> waitOnScreen(const std::string& cls, unsigned pid) {
    const int64_t end = nowMs() + kWaitMs;
    do {
      const auto w = findWindowOf(cls, pid, 0);
      if (w && w->left >= w->work.left && w->top >= w->work.top && w->right <= w->work.right &&
          w->bottom <= w->work.bottom)
        return w;
      sleepMs(100);
    } while (nowMs() < end);
    return std::nullopt;
  }

  void expectWidgetOnScreen(const std::string& when) {
    const auto w = waitOnScreen(kWidgetClass, host->pid());
    ASSERT_TRUE(w) << "the widget is out of reach " << when;
    widget = *w;
  }

  void closeCoreAndHost() {
    ASSERT_TRUE(host->postClose(core.hwnd));
    EXPECT_TRUE(host->waitExit(15000)) << "the host did not end with its core";
  }

  // Ends the host with its core and starts a new one on the same data folders.
  void restartHost() {
    closeCoreAndHost();
    auto again = std::make_unique<WineApp>(hostExe(), *host);
    previous = std::move(host);  // owns the folders until the test ends
    host = std::move(again);
    start();
  }

  std::unique_ptr<WineApp> host = std::make_unique<WineApp>(hostExe());
  std::unique_ptr<WineApp> previous;
  WindowInfo core, widget;
};


TEST_F(HostCompact, StandsInForTheCoreWindowAndDrivesTheCountdown) {
  seed(dayChosen());
  start();
  const Rect coreBefore = windowRect(core);
  openWidget();
  EXPECT_EQ(widget.clientW, host::kCompactW);
  EXPECT_EQ(widget.clientH, host::kCompactH);
  EXPECT_EQ(widget.exStyle & (kTopMost | kToolWindow), kTopMost | kToolWindow) << "not top-most, or on the taskbar";
  EXPECT_EQ(widget.owner, core.hwnd) << "not owned by the core window it stands in for";
  EXPECT_EQ(widget.title, "Quorvell");
  EXPECT_EQ(widget.left, coreBefore.Left + (coreBefore.width() - host::kCompactW) / 2) << "not centred on the core";
  EXPECT_EQ(widget.top, coreBefore.Top + (coreBefore.height() - host::kCompactH) / 2);
  refreshCore();
  EXPECT_EQ(core.left, kParkedAt) << "the core window was not parked";
  EXPECT_EQ(core.top, kParkedAt);
  EXPECT_TRUE(core.visible) << "parked, not hidden";
  EXPECT_EQ(core.right - core.left, coreBefore.width());

  clickWidget(host::compactStartRect());
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == true; }))
      << "start did not start the core";
  shootWidget("host_compact_light", 0, host::compactPauseRect());
  clickWidget(host::compactPauseRect());
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == false; }))
      << "pause did not pause the core";
  // A second press on the button within the double-click time would be a double click.
  sleepMs(kDoubleClickMs);
  clickWidget(host::compactPauseRect());
  EXPECT_TRUE(waitConfig([](const json& j) { return j["running"] == true; })) << "pause did not resume the core";
  clickWidget(host::compactStartRect());
  sleepMs(300);
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == true; }))
      << "start on a running countdown changed it";
  clickWidget(host::compactResetRect());
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == false; })) << "reset did not reset the core";

  clickWidget(host::compactLayout(host::kCompactClient).close);
  EXPECT_TRUE(waitHidden(kWidgetClass, host->pid())) << "the widget stayed after its close button";
  refreshCore();
  EXPECT_EQ(windowRect(core), coreBefore) << "the core window did not come back where it was";
  closeCoreAndHost();
}

TEST_F(HostCompact, ADropNearTheRightEdgeSnapsAndIsReusedAfterARestart) {
  State s = dayChosen();
  s.Theme = 1;  // dark
  seed(s);
  start();
  openWidget();
  shootWidget("host_compact_dark", 1, host::compactStartRect());
  // Grab the panel beside the title and drop the widget 12 pixels short of the work area's
  // right edge and 100 pixels below its top.
  const Point grab{widget.originX + 300, widget.originY + 120};
  const int dx = widget.work.right - 12 - widget.right, dy = widget.work.top + 100 - widget.top;
  // Paced as a hand moves: Wine needs a moment between the pointer arriving and the press.
  ASSERT_TRUE(xdo("mousemove " + std::to_string(grab.X) + " " + std::to_string(grab.Y)));
  sleepMs(300);
  ASSERT_TRUE(xdo("mousedown 1"));
  sleepMs(300);
  for (int step = 1; step <= 4; ++step) {
    const Point at{grab.X + dx * step / 4, grab.Y + dy * step / 4};
    ASSERT_TRUE(xdo("mousemove " + std::to_string(at.X) + " " + std::to_string(at.Y)));
    sleepMs(100);
  }
  sleepMs(200);
  ASSERT_TRUE(xdo("mouseup 1"));
  sleepMs(300);
  ASSERT_EQ(probe("ping " + std::to_string(widget.hwnd) + " 10000").exitCode, 0);
  const auto dropped = findWindowOf(kWidgetClass, host->pid(), kWaitMs);
  ASSERT_TRUE(dropped);
  const Point snapped{widget.work.right - host::kCompactW, widget.work.top + 100};
  EXPECT_EQ(dropped->left, snapped.X) << "not aligned to the right edge";
  EXPECT_EQ(dropped->top, snapped.Y);
  const auto addon = readJson(addonPath());
  ASSERT_TRUE(addon) << "the position was not stored";
  EXPECT_EQ((*addon)["compact_x"], snapped.X);
  EXPECT_EQ((*addon)["compact_y"], snapped.Y);
  EXPECT_EQ((*addon)["has_pos"], true);

  restartHost();
  openWidget();
  EXPECT_EQ(widget.left, snapped.X) << "the stored position was not reused";
  EXPECT_EQ(widget.top, snapped.Y);
  closeCoreAndHost();
}

TEST_F(HostCompact, ADoubleClickOnPauseActsOnce) {
  seed(dayChosen());
  start();
  openWidget();
  clickWidget(host::compactStartRect());
  ASSERT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == true; }));
  // Two presses within the double-click time, far enough apart for the host's tick to see the
  // countdown paused in between.
  const Point pause = centre(host::compactPauseRect());
  ASSERT_TRUE(xdo("mousemove " + std::to_string(widget.originX + pause.X) + " " +
                  std::to_string(widget.originY + pause.Y) + " click --repeat 2 --delay 250 1"));
  // The widget handles its input in order: once its close button has hidden it, the double click
  // has been handled too.
  clickWidget(host::compactLayout(host::kCompactClient).close);
  ASSERT_TRUE(waitHidden(kWidgetClass, host->pid()));
  closeCoreAndHost();
  const auto stored = readJson(configPath());
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["started"], true);
  EXPECT_EQ((*stored)["running"], false) << "the second press of the double click resumed the countdown";
}

TEST_F(HostCompact, TheKeyboardAloneStartsPausesAndLeaves) {
  seed(dayChosen());
  start();
  openWidget();
  const host::CoreState ready;  // the light theme of dayChosen
  const Color ring = hostFocusRingColor(host::paletteFor(ready));
  // Waits until the screen shows the focus ring left of and above `button`, in the middle of the
  // ring's band.
  const auto expectRing = [&](Rect button, const std::string& shotName) {
    const Point left{widget.originX + button.Left - kFocusRingGap - 1, widget.originY + centre(button).Y};
    const Point above{widget.originX + centre(button).X, widget.originY + button.Top - kFocusRingGap - 1};
    std::optional<uint32_t> atLeft, atTop;
    for (int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(250)) {
      const auto shot = screenshot(shotName);
      ASSERT_TRUE(shot);
      atLeft = pixelAt(*shot, left.X, left.Y);
      atTop = pixelAt(*shot, above.X, above.Y);
      if (atLeft == screenRgb(ring) && atTop == screenRgb(ring)) break;
    }
    EXPECT_EQ(atLeft, screenRgb(ring)) << "no focus ring left of the button";
    EXPECT_EQ(atTop, screenRgb(ring)) << "no focus ring above the button";
  };
  // The reader's focus is the keyboard's: the button's child id, in Tab order from 1.
  const auto expectFocus = [&](long child, const char* name) {
    EXPECT_EQ(readUntil(widget, [child](const Reading& t) { return t.focus == child; }).focus, child)
        << "the keyboard is not on " << name;
  };

  // A click on the panel gives the widget the keyboard; Tab reaches start, the first button.
  ASSERT_TRUE(clickAt(widget.originX + 300, widget.originY + 30));
  ASSERT_TRUE(xdo("key Tab"));
  expectFocus(1, "start");
  expectRing(host::compactStartRect(), "host_compact_keyboard_ring");

  ASSERT_TRUE(xdo("key Return"));
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == true; }))
      << "Enter on start did not start the core";
  // Start is spent; Tab goes on to pause, and Space presses it.
  ASSERT_TRUE(xdo("key Tab"));
  expectFocus(2, "pause");
  ASSERT_TRUE(xdo("key space"));
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == false; }))
      << "Space on pause did not pause the core";

  // On round to close, the last button, whose ring stays inside the panel's corner.
  ASSERT_TRUE(xdo("key Tab Tab"));
  expectFocus(4, "close");
  expectRing(host::compactLayout(host::kCompactClient).close, "host_compact_keyboard_close");
  ASSERT_TRUE(xdo("key Escape"));
  EXPECT_TRUE(waitHidden(kWidgetClass, host->pid())) << "Escape did not leave compact mode";
  refreshCore();
  EXPECT_NE(core.left, kParkedAt) << "the core window was not given back";
  closeCoreAndHost();
}

// The keyboard follows the countdown into the widget and back: Enter on the core's compact button
// gives the widget the keyboard, Escape leaves it, and the core's compact button, still focused,
// opens it again on the next Enter.
TEST_F(HostCompact, EnterOnTheCompactButtonHandsTheKeyboardToTheWidgetAndBack) {
  seed(dayChosen());
  start();
  std::string tabs = "key --delay 60";
  for (int i = tabsBetween(kMainStopsChosen, "", "compact"); i > 0; --i) tabs += " Tab";
  ASSERT_TRUE(xdo(tabs + " Return"));
  const auto w = findWindowOf(kWidgetClass, host->pid(), kWaitMs);
  ASSERT_TRUE(w) << "Enter on the compact button opened no widget";
  // A user types on once the widget is in front; shown is not yet in front on a busy machine.
  ASSERT_TRUE(waitForeground(w->hwnd)) << "the widget did not take the keyboard";
  ASSERT_TRUE(xdo("key Escape"));
  EXPECT_TRUE(waitHidden(kWidgetClass, host->pid())) << "the widget did not take the next Escape";
  ASSERT_TRUE(waitForeground(core.hwnd)) << "the keyboard did not come back to the core";
  ASSERT_TRUE(xdo("key Return"));
  EXPECT_TRUE(findWindowOf(kWidgetClass, host->pid(), kWaitMs)) << "the keyboard did not come back to the core";
  closeCoreAndHost();
}

// Shift+F10 and the menu key open the widget's menu under the focused button; Ctrl+arrows move the
// widget a step, and a step near an edge snaps onto it, as a drop does, and is remembered.
TEST_F(HostCompact, TheMenuKeysAndCtrlArrowsWorkTheWidgetFromTheKeyboard) {
  seed(dayChosen());
  start();
  openWidget();
  // A click on the panel gives the widget the keyboard; Tab reaches start.
  ASSERT_TRUE(clickAt(widget.originX + 300, widget.originY + 30));
  ASSERT_TRUE(xdo("key Tab"));
  const Rect startRect = host::compactStartRect();
  for (const char* key : {"shift+F10", "Menu"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(xdo(std::string("key ") + key));
    const auto menu = findWindowOf("#32768", host->pid(), kWaitMs);
    ASSERT_TRUE(menu) << "no menu";
    EXPECT_EQ(menu->left, widget.originX + startRect.Left) << "not under the focused button";
    EXPECT_EQ(menu->top, widget.originY + startRect.Bottom);
    ASSERT_TRUE(xdo("key Escape"));
    ASSERT_TRUE(waitHidden("#32768", host->pid())) << "the menu stayed";
  }
  ASSERT_TRUE(findWindowOf(kWidgetClass, host->pid(), 0)) << "Escape in the menu closed the widget";

  // Waits until the widget's top-left corner is at `at`.
  const auto waitWidgetAt = [&](Point at) {
    std::optional<WindowInfo> w;
    for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(100))
      if ((w = findWindowOf(kWidgetClass, host->pid(), 0)) && w->left == at.X && w->top == at.Y) return true;
    ADD_FAILURE() << "the widget is at " << (w ? w->left : -1) << "," << (w ? w->top : -1) << ", not " << at.X << ","
                  << at.Y;
    return false;
  };
  ASSERT_TRUE(xdo("key ctrl+Left"));
  ASSERT_TRUE(waitWidgetAt({widget.left - 24, widget.top}));
  ASSERT_TRUE(xdo("key ctrl+Down"));
  ASSERT_TRUE(waitWidgetAt({widget.left - 24, widget.top + 24}));
  // 40 pixels short of the right edge, a step right lands 16 short: within the snap distance.
  moveWidget({widget.work.right - host::kCompactW - 40, widget.top});
  ASSERT_TRUE(xdo("key ctrl+Right"));
  const Point snapped{widget.work.right - host::kCompactW, widget.top};
  ASSERT_TRUE(waitWidgetAt(snapped));
  EXPECT_TRUE(waitJson(addonPath(), [&snapped](const json& j) {
    return j.value("compact_x", 0) == snapped.X && j.value("compact_y", 0) == snapped.Y;
  })) << "the place was not stored";
  closeCoreAndHost();
}

// Held Ctrl+arrows take the widget to a corner of the work area and no further, wherever the DPI
// puts its size; the corner it reached is the place it opens at next.
TEST_F(HostCompact, CtrlArrowsStopAtTheEdgesOfTheWorkArea) {
  ASSERT_NO_FATAL_FAILURE(openReadyWidgetWithKeyboard());
  const auto keys = [](const char* key, int times) {
    std::string line = "key --delay 15";
    for (int i = 0; i < times; ++i) line += std::string(" ") + key;
    return xdo(line);
  };
  // Waits until the widget's top-left corner is at `at`, then says where it is.
  const auto widgetAt = [&](Point at) {
    std::optional<WindowInfo> w;
    for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(100))
      if ((w = findWindowOf(kWidgetClass, host->pid(), 0)) && w->left == at.X && w->top == at.Y) break;
    return w ? Point{w->left, w->top} : Point{-1, -1};
  };
  const Point topLeft{widget.work.left, widget.work.top};
  const Point bottomRight{widget.work.right - host::kCompactW, widget.work.bottom - host::kCompactH};
  ASSERT_TRUE(keys("ctrl+Left", 60) && keys("ctrl+Up", 30));
  EXPECT_EQ(widgetAt(topLeft), topLeft) << "the widget left the work area's top-left corner";
  EXPECT_TRUE(waitJson(addonPath(), [&topLeft](const json& j) {
    return j.value("compact_x", -1) == topLeft.X && j.value("compact_y", -1) == topLeft.Y;
  })) << "the corner was not stored";
  // Further steps toward the corner's edges do nothing; the next step away still moves.
  ASSERT_TRUE(keys("ctrl+Left", 3) && keys("ctrl+Up", 3) && keys("ctrl+Right", 1));
  EXPECT_EQ(widgetAt({topLeft.X + host::kNudgeStep, topLeft.Y}), (Point{topLeft.X + host::kNudgeStep, topLeft.Y}));
  ASSERT_TRUE(keys("ctrl+Right", 90) && keys("ctrl+Down", 50));
  EXPECT_EQ(widgetAt(bottomRight), bottomRight) << "the widget left the work area's bottom-right corner";
  screenshot("host_compact_bottom_right");
  ASSERT_TRUE(xdo("key Escape"));
  ASSERT_TRUE(waitHidden(kWidgetClass, host->pid()));
  refreshCore();
  openWidget();
  EXPECT_EQ((Point{widget.left, widget.top}), bottomRight) << "the widget did not open where the keys left it";
  closeCoreAndHost();
}

// A core whose threads stopped (as a hung program's do) does not stop the widget: Escape leaves
// compact mode while the core is still the stopped one, long before the host would replace it.
TEST_F(HostCompact, TheWidgetAnswersWhileTheCoreIsStopped) {
  ASSERT_NO_FATAL_FAILURE(openReadyWidgetWithKeyboard());
  const std::string pid = std::to_string(core.pid);
  ASSERT_EQ(probe("suspend " + pid).exitCode, 0);
  const int64_t pressed = nowMs();
  ASSERT_TRUE(xdo("key Escape"));
  const bool hidden = waitHidden(kWidgetClass, host->pid());
  const int64_t took = nowMs() - pressed;
  const bool sameCore = findWindowOf(kCoreWindowClass, core.pid, 0, false).has_value();
  ASSERT_EQ(probe("resume " + pid).exitCode, 0);
  EXPECT_TRUE(hidden) << "Escape did not leave compact mode";
  EXPECT_TRUE(sameCore) << "the widget answered only once the stopped core was replaced, " << took << " ms";
  std::cout << "the widget hid " << took << " ms after Escape, the core stopped\n";
  refreshCore();
  closeCoreAndHost();
}

// While the widget stands in for it, the parked core window is out of a reader's reach: its
// buttons read as off-screen, and a reader's press on reset leaves the running countdown alone.
TEST_F(HostCompact, TheParkedCoreIsOutOfAReadersReach) {
  seed(dayChosen());
  start();
  openWidget();
  clickWidget(host::compactStartRect());
  ASSERT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == true; }));
  refreshCore();
  ASSERT_EQ(core.left, kParkedAt);
  const Reading parked = readTree(core, "重置");
  ASSERT_FALSE(parked.children.empty()) << "the parked core told a reader nothing";
  for (const Child& c : parked.children) EXPECT_TRUE(c.state & kOffscreen) << c.name << " reads as on the screen";
  ASSERT_TRUE(parked.named("重置")) << "no reset button to press";
  EXPECT_EQ(parked.pressed, "80020003") << "a reader pressed the parked core's reset";
  // A later press of the widget's pause runs after anything the reader's press set off: the
  // countdown it pauses is still the started one.
  clickWidget(host::compactPauseRect());
  const auto paused = waitConfig([](const json& j) { return j["running"] == false; });
  ASSERT_TRUE(paused) << "the widget's pause did not pause";
  EXPECT_EQ((*paused)["started"], true) << "the reader's press reset the countdown";
  closeCoreAndHost();
}

// A screen reader hears the widget's buttons and the time left, and its press runs the countdown.
TEST_F(HostCompact, AScreenReaderReadsTheWidgetAndPressesItsButtons) {
  seed(dayChosen());
  start();
  openWidget();
  const Reading ready = readTree(widget);
  ASSERT_EQ(ready.count, 5) << "children of the widget";
  ASSERT_EQ(ready.children.size(), 5u);
  const std::string names[] = {"开始", "暂停", "重置", "退出紧凑模式"};
  for (size_t i = 0; i < 4; ++i) {
    const Child& c = ready.children[i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(c.name, names[i]);
    EXPECT_EQ(c.role, kRolePushButton);
    EXPECT_EQ(c.hit, c.id) << "its place on the screen is not where it is found";
    EXPECT_TRUE(c.x >= widget.originX && c.y >= widget.originY && c.x + c.w <= widget.originX + widget.clientW &&
                c.y + c.h <= widget.originY + widget.clientH)
        << "not on the widget: " << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  EXPECT_EQ(ready.children[0].state & kUnavailable, 0u) << "start is drawn enabled";
  EXPECT_NE(ready.children[1].state & kUnavailable, 0u) << "pause is drawn disabled before a start";
  EXPECT_EQ(ready.children[4].role, kRoleStaticText);
  EXPECT_EQ(ready.children[4].name, "1天 00:00:00");

  EXPECT_EQ(readTree(widget, "开始").pressed, "00000000");
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == true && j["running"] == true; }))
      << "the reader's press on start did not start the core";
  const Reading running = readUntil(widget, [](const Reading& t) {
    return t.children.size() == 5 && t.children[4].name.starts_with("剩余 ");
  });
  ASSERT_EQ(running.children.size(), 5u);
  EXPECT_TRUE(running.children[4].name.starts_with("剩余 ")) << running.children[4].name;
  EXPECT_NE(running.children[0].state & kUnavailable, 0u) << "start is spent";
  EXPECT_NE(readTree(widget, "开始").pressed, "00000000") << "a button drawn disabled took a press";

  EXPECT_EQ(readTree(widget, "退出紧凑模式").pressed, "00000000");
  EXPECT_TRUE(waitHidden(kWidgetClass, host->pid())) << "the reader's press did not leave compact mode";
  // Hidden, the widget's buttons are invisible to a reader and its press on pause does nothing.
  const Reading hidden = readTree(widget);
  ASSERT_EQ(hidden.children.size(), 5u);
  for (const Child& c : hidden.children) EXPECT_TRUE(c.state & kInvisible) << c.name << " " << std::hex << c.state;
  EXPECT_EQ(readTree(widget, "暂停").pressed, "80020003") << "a hidden widget's button took a press";
  closeCoreAndHost();
}

TEST_F(HostCompact, AWidgetOrCoreWindowOffScreenComesBack) {
  seed(dayChosen());
  start();
  openWidget();
  // A smaller screen leaves the widget outside it, and the system says so to every window. The
  // virtual display cannot shrink, so the widget is moved out and the notices are sent.
  constexpr unsigned kDisplayChange = 0x7E, kSettingChange = 0x1A, kWorkAreaSetting = 0x2F;
  for (const auto& [notice, wParam] : {std::pair{kDisplayChange, 24u}, std::pair{kSettingChange, kWorkAreaSetting}}) {
    moveWidget({3000, 3000});
    ASSERT_EQ(probe("broadcast " + std::to_string(notice) + " " + std::to_string(wParam)).exitCode, 0);
    expectWidgetOnScreen("after message " + std::to_string(notice));
  }

  // A second start while the widget is out of reach.
  moveWidget({3000, 3000});
  WineApp second(hostExe(), *host);
  ASSERT_TRUE(second.launch());
  EXPECT_TRUE(second.waitExit(15000)) << "the second host stayed";
  expectWidgetOnScreen("after a second start");

  // The widget is closed, left out of reach and opened again with the core's compact button.
  clickWidget(host::compactLayout(host::kCompactClient).close);
  ASSERT_TRUE(waitHidden(kWidgetClass, host->pid()));
  moveWidget({3000, 3000});
  refreshCore();
  openWidget();
  expectWidgetOnScreen("after the compact button");

  // Without the widget, a second start brings the core window back onto a screen.
  clickWidget(host::compactLayout(host::kCompactClient).close);
  if (!waitHidden(kWidgetClass, host->pid())) {
    const auto stays = findWindowOf(kWidgetClass, host->pid(), 0);
    screenshot("host_widget_stays");
    FAIL() << "× did not close the widget: it stays at " << (stays ? stays->left : -1) << ","
           << (stays ? stays->top : -1) << ", clicked on it at " << widget.left << "," << widget.top;
  }
  refreshCore();
  moveWindow(core.hwnd, {3000, 3000});
  WineApp third(hostExe(), *host);
  ASSERT_TRUE(third.launch());
  EXPECT_TRUE(third.waitExit(15000)) << "the third host stayed";
  EXPECT_TRUE(waitOnScreen(kCoreWindowClass, 0)) << "the core window is out of reach after a second start";
  closeCoreAndHost();
}

// The widget's opacity as Windows composes it, waited for: it follows the pointer within a tick.
bool opacityBecomes(uint64_t hwnd, unsigned alpha) {
  const std::string expected = "alpha=" + std::to_string(alpha);
  for (int i = 0; i < 50; ++i, sleepMs(100))
    if (probe("alpha " + std::to_string(hwnd)).out.starts_with(expected)) return true;
  return false;
}

TEST_F(HostCompact, MenuChoicesAreKeptAndALockedWidgetStaysPut) {
  seed(dayChosen());
  start();
  openWidget();
  const Point panel{widget.originX + 300, widget.originY + 120};
  // Chooses the menu's item `n` (from 1) with the keyboard, as the menu offers it.
  const auto choose = [&](int n, const std::string& shot) {
    ASSERT_TRUE(xdo("mousemove " + std::to_string(panel.X) + " " + std::to_string(panel.Y) + " click 3"));
    ASSERT_TRUE(findWindowOf("#32768", host->pid(), kWaitMs)) << "no menu";
    if (!shot.empty()) {
      ASSERT_TRUE(screenshot(shot));
    }
    for (int i = 0; i < n; ++i) ASSERT_TRUE(xdo("key Down"));
    ASSERT_TRUE(xdo("key Return"));
  };
  choose(2, "host_compact_menu");
  ASSERT_TRUE(waitJson(addonPath(), [](const json& j) { return j.value("widget_locked", false); }))
      << "locking was not stored";
  choose(1, "");
  ASSERT_TRUE(waitJson(addonPath(), [](const json& j) { return j.value("widget_translucent", false); }))
      << "translucency was not stored";
  // Away from the pointer the widget is translucent, under it opaque.
  ASSERT_TRUE(xdo("mousemove 5 5"));
  auto w = findWindowOf(kWidgetClass, host->pid(), kWaitMs);
  ASSERT_TRUE(w);
  EXPECT_TRUE(opacityBecomes(w->hwnd, host::kTranslucentAlpha)) << "not translucent with the pointer away";
  // In a few steps, as a hand moves it: Wine can take a single jump's first move for a leave.
  for (int step = 3; step >= 0; --step) {
    ASSERT_TRUE(xdo("mousemove " + std::to_string(panel.X + 10 * step) + " " + std::to_string(panel.Y)));
    sleepMs(50);
  }
  EXPECT_TRUE(opacityBecomes(w->hwnd, 255)) << "not opaque under the pointer";

  // A drag on the locked widget moves nothing; its buttons still work.
  const auto drag = [&] {
    ASSERT_TRUE(xdo("mousemove " + std::to_string(panel.X) + " " + std::to_string(panel.Y)));
    sleepMs(300);
    ASSERT_TRUE(xdo("mousedown 1"));
    for (int step = 1; step <= 4; ++step) {
      ASSERT_TRUE(xdo("mousemove " + std::to_string(panel.X - 60 * step) + " " + std::to_string(panel.Y + 40 * step)));
      sleepMs(100);
    }
    ASSERT_TRUE(xdo("mouseup 1"));
  };
  drag();
  clickWidget(host::compactStartRect());
  ASSERT_TRUE(waitConfig([](const json& j) { return j["running"] == true; })) << "start did not work when locked";
  w = findWindowOf(kWidgetClass, host->pid(), kWaitMs);
  ASSERT_TRUE(w);
  EXPECT_EQ(windowRect(*w), windowRect(widget)) << "the locked widget moved";

  // After a restart the choices hold.
  restartHost();
  openWidget();
  ASSERT_TRUE(xdo("mousemove 5 5"));
  w = findWindowOf(kWidgetClass, host->pid(), kWaitMs);
  ASSERT_TRUE(w);
  EXPECT_TRUE(opacityBecomes(w->hwnd, host::kTranslucentAlpha)) << "translucency was not kept";
  drag();
  clickWidget(host::compactLayout(host::kCompactClient).close);
  ASSERT_TRUE(waitHidden(kWidgetClass, host->pid()));
  openWidget();
  EXPECT_EQ(widget.left, w->left) << "the locked widget moved after a restart";
  EXPECT_EQ(widget.top, w->top);
  closeCoreAndHost();
}

TEST_F(HostCompact, TheFinishOverlayCoversTheWidget) {
  constexpr int64_t kLeadMs = 20'000;
  const int64_t endAt = nowMs() + kLeadMs;
  seed(hourCountdownEndingAt(endAt));
  start();
  openWidget();
  ASSERT_GT(endAt - nowMs(), 1000) << "the host took too long to start for this test";
  const auto veil = findWindowOf(kVeilClass, host->pid(), int(endAt - nowMs()) + kWaitMs);
  ASSERT_TRUE(veil) << "no finish veil";
  EXPECT_EQ(windowRect(*veil), windowRect(widget)) << "the veil does not cover the widget";
  refreshCore();
  closeCoreAndHost();
}

}  // namespace
}  // namespace qv::e2e
