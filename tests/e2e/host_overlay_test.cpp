// The host's own windows over the real core under Wine, driven by real X input: the finish
// overlay when a seeded countdown ends, the reset hint it leaves above the core's reset button,
// and the date planner setting a deadline through its picker controls, and with the keyboard. The
// core's regions come from drawing its frame natively, the planner's controls from the host's own
// layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/files.h"
#include "common/local_time.h"
#include "contract/names.h"
#include "core/model/shared.h"
#include "core/persist/codec.h"
#include "draw/colors.h"
#include "host/model/palette.h"
#include "host/ui/date_planner.h"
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

constexpr const char* kVeilClass = host::kFinishVeilClass;
constexpr const char* kCardClass = host::kFinishCardClass;
constexpr const char* kHintClass = host::kResetHintClass;
constexpr const char* kPlannerClass = host::kDatePlannerClass;
constexpr int kWaitMs = kHostWaitMs;

std::string hostExe() { return winBuildDir() + "/host/Quorvell.exe"; }

bool xdo(const std::string& args) { return run("xdotool " + args).exitCode == 0; }

// Keys reach the control that has the focus, typed at a person's pace: Wine's picker takes a
// moment per key.
void keys(std::initializer_list<const char*> names) {
  std::string args = "key --delay 150";
  for (const char* k : names) args += std::string(" ") + k;
  ASSERT_TRUE(xdo(args));
}

// Keys typed after a click reach the window after the click: one thread takes both in order.
void clickScreen(Point p) { ASSERT_TRUE(clickAt(p.X, p.Y)); }

// The region in screen pixels of the core window `w`.
Rect onScreen(const WindowInfo& w, Rect logical) {
  const Rect c = logicalToClient(logical, w.clientW, w.clientH, logicalSize(false));
  return {w.originX + c.Left, w.originY + c.Top, w.originX + c.Right, w.originY + c.Bottom};
}

// A precise deadline the core runs.
bool startedDeadline(const json& j) {
  return j["mode"] == "precise" && j["precise_target"] != 0 && j["started"] == true && j["running"] == true;
}

class HostOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    useSharedTimeZone();
    endCores();
  }
  void TearDown() override { endCores(); }

  fs::path configPath() const { return fs::path(host.appData()) / kCoreDataFolder / kCoreConfigFile; }
  fs::path addonPath() const { return fs::path(host.localAppData()) / kHostDataFolder / "addon1400.json"; }

  // Starts the host and waits for the core window it shows to come forward, which the host's first
  // tick brings it.
  void start() {
    ASSERT_TRUE(host.launch());
    const auto w = findWindowOf(kCoreWindowClass, 0, 30000);
    ASSERT_TRUE(w) << "no core window appeared";
    ASSERT_TRUE(waitForeground(w->hwnd)) << "the core window never came forward";
    core = *w;
  }

  // The core window as it is now (the host may have moved it into the work area).
  void refreshCore() {
    const auto w = findWindowOf(kCoreWindowClass, core.pid, 2000);
    ASSERT_TRUE(w);
    core = *w;
  }

  // Polls countdown.json until `ok` holds.
  std::optional<json> waitConfig(const std::function<bool(const json&)>& ok) const {
    return waitJson(configPath(), ok);
  }

  // Waits for the deadline a snooze pressed at `pressedMs` starts, and checks it lies `minutes`
  // after the press. The deadline is taken in whole seconds, as the core's drafts hold it.
  void expectSnoozedMinutes(int64_t pressedMs, int64_t minutes) const {
    const auto j = waitConfig(startedDeadline);
    ASSERT_TRUE(j) << "the snooze started no deadline";
    const int64_t target = (*j)["precise_target"].get<int64_t>();
    const int64_t ahead = minutes * 60'000;
    EXPECT_GE(target, pressedMs + ahead - 1000) << "not " << minutes << " minutes ahead";
    EXPECT_LE(target, nowMs() + ahead + 1000) << "more than " << minutes << " minutes ahead";
  }

  // Starts the host on an hour countdown that ends a few seconds later, and waits for its finish
  // card.
  void startUntilFinished() {
    const int64_t endAt = nowMs() + 12'000;
    fs::create_directories(configPath().parent_path());
    ASSERT_TRUE(writeFile(configPath(), encodeState(hourCountdownEndingAt(endAt))));
    ASSERT_NO_FATAL_FAILURE(start());
    const auto w = findWindowOf(kCardClass, host.pid(), int(endAt - nowMs()) + kWaitMs);
    ASSERT_TRUE(w) << "no finish card";
    card = *w;
  }

  void closeCoreAndHost() {
    ASSERT_TRUE(host.postClose(core.hwnd));
    EXPECT_TRUE(host.waitExit(15000)) << "the host did not end with its core";
  }

  // Presses the core's date-planner button and waits for the planner; `offered` brackets the
  // default deadline the planner was made with.
  void openPlanner() {
    ASSERT_NO_FATAL_FAILURE(refreshCore());
    offered[0] = host::defaultDeadline(nowMs());
    clickScreen(centre(onScreen(core, regionOf("date_planner"))));
    const auto w = findWindowOf(kPlannerClass, host.pid(), kWaitMs);
    ASSERT_TRUE(w) << "the core's date-planner button opened nothing";
    planner = *w;
    offered[1] = host::defaultDeadline(nowMs());
    ASSERT_TRUE(waitApplyShown()) << "the planner's apply button never showed on the screen";
  }

  // A user clicks what the screen shows, where it shows it: the window system shows a window a
  // moment after it was made visible, later on a busy machine, and the planner is placed over the
  // core once shown. True once the apply button is there in the accent; `planner` is then where it
  // was seen. The planner is looked for where it is drawn, centred over the core window: under
  // Wine a planner shown again right after it hid can be drawn there while the window system
  // still tells the place it was made at.
  bool waitApplyShown() {
    host::CoreState s;
    s.Theme = readJson(configPath()).value_or(json::object()).value("theme", int64_t(0));
    const Color accent = host::paletteFor(s).accent;
    const Rect apply = host::datePlannerApplyRect({0, 0, host::kDatePlannerW, host::kDatePlannerH});
    Point at{};
    std::optional<uint32_t> seen;
    for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(200)) {
      if (const auto w = findWindowOf(kPlannerClass, host.pid(), 0)) planner = *w;
      planner.originX = core.left + (core.right - core.left - host::kDatePlannerW) / 2;
      planner.originY = core.top + (core.bottom - core.top - host::kDatePlannerH) / 2;
      at = {planner.originX + apply.Left + 6, planner.originY + centre(apply).Y};
      const auto shot = screenshot("host_date_planner_opening");
      if (shot && (seen = pixelAt(*shot, at.X, at.Y)) == screenRgb(accent)) return true;
    }
    // Kept apart from the opening shot, which the next test overwrites.
    screenshot("host_date_planner_apply_not_shown");
    ADD_FAILURE() << "at " << at.X << "," << at.Y << " (the planner's window at " << planner.left << "," << planner.top
                  << ") the screen showed " << std::hex << seen.value_or(0) << ", not the accent " << screenRgb(accent);
    return false;
  }

  // Presses the planner's apply button and waits for the planner to go.
  void applyPlanner() {
    const Rect apply = host::datePlannerApplyRect({0, 0, host::kDatePlannerW, host::kDatePlannerH});
    clickScreen({planner.originX + centre(apply).X, planner.originY + centre(apply).Y});
    if (!waitHidden(kPlannerClass, host.pid())) {
      screenshot("host_date_planner_not_applied");
      FAIL() << "the planner stayed after applying: " << probe("msgbox " + std::to_string(host.pid()) + " 2000").out;
    }
  }

  WineApp host{hostExe()};
  WindowInfo core;
  WindowInfo planner;
  WindowInfo card;
  int64_t offered[2] = {};
};

// [SECTION] Finish overlay and reset hint

TEST_F(HostOverlay, FinishCoversTheCoreAndTheHintPointsAtResetUntilItIsPressed) {
  // An hour countdown that ends a few seconds after the host has started.
  constexpr int64_t kLeadMs = 20'000;
  const int64_t endAt = nowMs() + kLeadMs;
  fs::create_directories(configPath().parent_path());
  ASSERT_TRUE(writeFile(configPath(), encodeState(hourCountdownEndingAt(endAt))));
  start();
  refreshCore();
  ASSERT_GT(endAt - nowMs(), 2000) << "the host took too long to start for this test";
  EXPECT_FALSE(findWindowOf(kVeilClass, host.pid(), 0)) << "a veil before the end";
  const auto before = screenshot("host_before_finish");
  ASSERT_TRUE(before);

  const auto veil = findWindowOf(kVeilClass, host.pid(), int(endAt - nowMs()) + kWaitMs);
  ASSERT_TRUE(veil) << "no finish veil";
  const auto card = findWindowOf(kCardClass, host.pid(), kWaitMs);
  ASSERT_TRUE(card) << "no finish card";
  refreshCore();
  EXPECT_EQ((Rect{veil->left, veil->top, veil->right, veil->bottom}),
            (Rect{core.left, core.top, core.right, core.bottom}))
      << "the veil does not cover the core window";
  const int coreW = core.right - core.left, coreH = core.bottom - core.top;
  EXPECT_EQ(card->clientW, 420);
  EXPECT_EQ(card->clientH, 130);
  EXPECT_EQ(card->left, core.left + (coreW - 420) / 2);
  EXPECT_EQ(card->top, core.top + (coreH - 130) / 2);
  EXPECT_EQ(card->title, "倒计时结束");

  // The screen shows a new window a moment after it was made visible.
  std::optional<std::string> shot;
  for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(200))
    if ((shot = screenshot("host_finish_overlay")) && pixelAt(*shot, card->left + 30, card->top + 30) == 0x5E5BE0u)
      break;
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixelAt(*shot, card->left + 30, card->top + 30), 0x5E5BE0u) << "the card's colour";
  // The veil darkens the core beneath it.
  const Point veiled{core.left + 40, core.top + 40};
  const auto was = pixelAt(*before, veiled.X, veiled.Y), is = pixelAt(*shot, veiled.X, veiled.Y);
  ASSERT_TRUE(was && is);
  for (int shift : {0, 8, 16}) EXPECT_LT(*is >> shift & 0xFF, *was >> shift & 0xFF) << std::hex << *was << " " << *is;

  clickScreen({card->left + 30, card->top + 30});
  EXPECT_TRUE(waitHidden(kCardClass, host.pid())) << "the card stayed";
  EXPECT_TRUE(waitHidden(kVeilClass, host.pid())) << "the veil stayed";

  const auto hint = findWindowOf(kHintClass, host.pid(), kWaitMs);
  ASSERT_TRUE(hint) << "no reset hint after the dismissal";
  const Rect reset = onScreen(core, regionOf("reset"));
  EXPECT_EQ(hint->clientW, 286);
  EXPECT_EQ(hint->clientH, 32);
  EXPECT_NEAR(hint->left + 143, (reset.Left + reset.Right) / 2, 1) << "not centred over the reset button";
  EXPECT_NEAR(hint->bottom + 6, reset.Top, 1) << "not 6 pixels above the reset button";
  // A screen reader hears the hint by its text, as its window's name and its one text.
  constexpr const char* kHintText = "倒计时已结束 · 请先点击「重置」";
  EXPECT_EQ(hint->title, kHintText);
  const Reading heard = readTree(*hint);
  EXPECT_EQ(heard.name, kHintText);
  ASSERT_EQ(heard.children.size(), 1u);
  EXPECT_EQ(heard.children[0].name, kHintText);
  EXPECT_EQ(heard.children[0].role, kRoleStaticText);
  std::optional<std::string> hintShot;
  for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(200))
    if ((hintShot = screenshot("host_reset_hint")) && pixelAt(*hintShot, hint->left + 20, hint->top + 16) == 0xE7E8FFu)
      break;
  ASSERT_TRUE(hintShot);
  EXPECT_EQ(pixelAt(*hintShot, hint->left + 20, hint->top + 16), 0xE7E8FFu) << "the light theme's soft accent";

  clickScreen(centre(reset));
  EXPECT_TRUE(waitConfig([](const json& j) { return j["started"] == false; })) << "the core was not reset";
  EXPECT_TRUE(waitHidden(kHintClass, host.pid())) << "the hint stayed after the reset";
  closeCoreAndHost();
}

// The card takes the keyboard from the core window it covers: a reader hears what it says and
// offers, and Escape dismisses it, leaving the reset hint named by its words.
TEST_F(HostOverlay, TheCardTakesTheKeyboardIsReadInFullAndEscapeDismissesIt) {
  ASSERT_NO_FATAL_FAILURE(startUntilFinished());
  const Reading r = readUntil(card, [](const Reading& t) { return t.children.size() == 5; });
  const std::pair<long, std::string> want[] = {{kRoleStaticText, "倒计时结束"},
                                               {kRoleStaticText, "1小时倒计时"},
                                               {kRoleStaticText, "按 Esc 或点击其他位置关闭"},
                                               {kRolePushButton, "再延 5 分钟"},
                                               {kRolePushButton, "再延 15 分钟"}};
  ASSERT_EQ(r.children.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(r.children[i].role, want[i].first) << want[i].second;
    EXPECT_EQ(r.children[i].name, want[i].second);
  }
  ASSERT_TRUE(screenshot("host_finish_card_buttons"));

  ASSERT_TRUE(waitForeground(card.hwnd)) << "the card did not take the keyboard from the core window";
  ASSERT_TRUE(xdo("key Escape"));
  EXPECT_TRUE(waitHidden(kCardClass, host.pid())) << "Escape did not dismiss the card";
  EXPECT_TRUE(waitHidden(kVeilClass, host.pid())) << "Escape did not dismiss the veil";
  const auto hint = findWindowOf(kHintClass, host.pid(), kWaitMs);
  ASSERT_TRUE(hint) << "no reset hint after the dismissal";
  EXPECT_EQ(hint->title, "倒计时已结束 · 请先点击「重置」");
  closeCoreAndHost();
}

// Tab reaches "再延 5 分钟" and Enter starts a deadline five minutes from then, as `--for 5m` does.
TEST_F(HostOverlay, TheKeyboardSnoozesFiveMinutesFromTheCard) {
  ASSERT_NO_FATAL_FAILURE(startUntilFinished());
  ASSERT_TRUE(waitForeground(card.hwnd)) << "the card did not take the keyboard from the core window";
  ASSERT_TRUE(xdo("key Tab"));
  // The reader's focus is the keyboard's: "再延 5 分钟" is the fourth child.
  EXPECT_EQ(readUntil(card, [](const Reading& t) { return t.focus == 4; }).focus, 4) << "Tab did not reach the button";
  ASSERT_TRUE(screenshot("host_finish_card_ring"));
  const int64_t before = nowMs();
  ASSERT_TRUE(xdo("key Return"));
  ASSERT_NO_FATAL_FAILURE(expectSnoozedMinutes(before, 5));
  EXPECT_TRUE(waitHidden(kCardClass, host.pid())) << "the card stayed once the core counted again";
  EXPECT_FALSE(findWindowOf(kHintClass, host.pid(), 0)) << "a reset hint for a countdown that runs";
  closeCoreAndHost();
}

// While a finish is shown, the core's notification-area menu offers the card's two snoozes first;
// "再延 15 分钟" starts a deadline fifteen minutes from then.
TEST_F(HostOverlay, TheNotificationAreaMenuSnoozesWhileAFinishIsShown) {
  ASSERT_NO_FATAL_FAILURE(startUntilFinished());
  const auto icon = trayIcon();
  ASSERT_TRUE(icon) << "no tray window";
  ASSERT_TRUE(xdo("mousemove " + std::to_string(icon->X) + " " + std::to_string(icon->Y) + " click 3"));
  const auto menu = findWindowOf("#32768", core.pid, kWaitMs);
  ASSERT_TRUE(menu) << "no menu";
  const int64_t before = nowMs();
  // Four items of one height: the second is three eighths down the menu. The pointer chooses, as
  // the keyboard stays with the window that had it under Wine (on Windows the shell lets the
  // icon's owner take it).
  const Point second{(menu->left + menu->right) / 2, menu->top + (menu->bottom - menu->top) * 3 / 8};
  // Left of the texts of the second item and of the third, which stays unlit: the two differ only
  // once the menu is drawn with the item under the pointer highlighted.
  const Point edge{menu->left + 6, second.Y}, unlit{menu->left + 6, menu->top + (menu->bottom - menu->top) * 5 / 8};
  ASSERT_TRUE(screenshot("core_tray_menu_finished"));
  ASSERT_TRUE(xdo("mousemove " + std::to_string(second.X) + " " + std::to_string(second.Y)));
  const auto isLit = [&](const std::string& shot) {
    return pixelAt(shot, edge.X, edge.Y) != pixelAt(shot, unlit.X, unlit.Y);
  };
  std::optional<std::string> lit;
  for (const int64_t end = nowMs() + kWaitMs; nowMs() < end; sleepMs(100))
    if ((lit = screenshot("core_tray_menu_lit")) && isLit(*lit)) break;
  ASSERT_TRUE(lit);
  ASSERT_TRUE(isLit(*lit)) << "the item under the pointer is not lit";
  ASSERT_TRUE(xdo("click 1"));
  ASSERT_NO_FATAL_FAILURE(expectSnoozedMinutes(before, 15));
  EXPECT_TRUE(waitHidden(kCardClass, host.pid())) << "the card stayed once the core counted again";
  closeCoreAndHost();
}

// [SECTION] Date planner

TEST_F(HostOverlay, PlannerRefusesAPastTimeAndAppliesTheChosenDeadline) {
  start();
  ASSERT_NO_FATAL_FAILURE(openPlanner());
  EXPECT_EQ(planner.clientW, host::kDatePlannerW);
  EXPECT_EQ(planner.clientH, host::kDatePlannerH);
  EXPECT_EQ(planner.left, core.left + (core.right - core.left - host::kDatePlannerW) / 2);
  EXPECT_EQ(planner.top, core.top + (core.bottom - core.top - host::kDatePlannerH) / 2);
  // openPlanner waited for the screen to show it.
  ASSERT_TRUE(screenshot("host_date_planner"));

  // Each picker's first field (month, hour) sits at its left edge.
  const host::DatePlannerLayout l = host::datePlannerLayout({0, 0, host::kDatePlannerW, host::kDatePlannerH});
  const auto field = [&](Rect picker) {
    return Point{planner.originX + picker.Left + 8, planner.originY + centre(picker).Y};
  };
  const Point apply = {planner.originX + centre(l.apply).X, planner.originY + centre(l.apply).Y};

  // A year back: in the past whatever the day.
  const auto configBefore = readFile(configPath());
  clickScreen(field(l.datePicker));
  keys({"Right", "Right", "Down"});
  clickScreen(apply);
  auto box = probe("msgbox " + std::to_string(host.pid()) + " 10000", 40);
  ASSERT_EQ(box.exitCode, 0) << "no warning box";
  std::erase(box.out, '\r');
  EXPECT_EQ(box.out, "caption=Quorvell 1.4.00\ntext=结束时间必须晚于当前时间");
  EXPECT_TRUE(findWindowOf(kPlannerClass, host.pid(), 0)) << "the planner closed on an error";
  EXPECT_EQ(readFile(configPath()), configBefore) << "the core was touched";
  EXPECT_FALSE(fs::exists(addonPath()));

  // The year back again, the day one on (within its month, as the control turns), the hour one on.
  clickScreen(field(l.datePicker));
  keys({"Right", "Right", "Up", "Left", "Up"});
  clickScreen(field(l.timePicker));
  keys({"Up"});
  const auto chosen = [](int64_t offered) {
    LocalTime t = toLocal(offered);
    t.day = t.day % daysInMonth(t.year, t.month) + 1;
    t.hour += 1;
    return fromLocal(t).value_or(0);
  };
  ASSERT_NO_FATAL_FAILURE(applyPlanner());
  // Applied and started, as the button says.
  const auto applied = waitConfig(startedDeadline);
  ASSERT_TRUE(applied) << "the core runs no precise deadline: " << readFile(configPath()).value_or("");
  const int64_t target = (*applied)["precise_target"];
  EXPECT_TRUE(target == chosen(offered[0]) || target == chosen(offered[1]))
      << "precise_target " << target << ", offered " << offered[0];
  EXPECT_EQ((*applied)["end_at"], target);
  const auto addon = readJson(addonPath());
  ASSERT_TRUE(addon) << "no add-on settings written";
  EXPECT_EQ((*addon)["last_deadline"], target);
  closeCoreAndHost();
}

TEST_F(HostOverlay, PlannerClosesOnEscapeAndAppliesWithTabAndEnter) {
  start();
  // Escape from the date picker, which has the keyboard: the planner goes, nothing applied.
  ASSERT_NO_FATAL_FAILURE(openPlanner());
  const auto before = readFile(configPath());
  keys({"Escape"});
  // An apply would have run before the planner hid.
  EXPECT_TRUE(waitHidden(kPlannerClass, host.pid())) << "Escape did not close the planner";
  EXPECT_EQ(readFile(configPath()), before) << "Escape changed the countdown";

  // From the date picker again: the time picker, whose frame is the ring, then cancel and apply,
  // with the ring outside it.
  ASSERT_NO_FATAL_FAILURE(openPlanner());
  const host::DatePlannerLayout l = host::datePlannerLayout({0, 0, host::kDatePlannerW, host::kDatePlannerH});
  const Color ring = hostFocusRingColor(host::paletteFor(host::CoreState{}));
  const auto expectRing = [&](Point at, const char* shotName, const char* what) {
    std::optional<uint32_t> seen;
    for (int64_t end = nowMs() + kWaitMs; nowMs() < end && seen != screenRgb(ring); sleepMs(250)) {
      const auto shot = screenshot(shotName);
      ASSERT_TRUE(shot);
      seen = pixelAt(*shot, planner.originX + at.X, planner.originY + at.Y);
    }
    EXPECT_EQ(seen, screenRgb(ring)) << "no focus ring " << what;
  };
  keys({"Tab"});
  expectRing({l.timeBox.Left + 1, centre(l.timeBox).Y}, "host_date_planner_keyboard_picker", "on the time picker");
  keys({"Tab", "Tab"});
  expectRing({l.apply.Left - kFocusRingGap - 1, centre(l.apply).Y}, "host_date_planner_keyboard_ring", "by apply");
  keys({"Return"});
  ASSERT_TRUE(waitHidden(kPlannerClass, host.pid())) << "Enter on apply did not apply";
  const auto applied = waitConfig(startedDeadline);
  ASSERT_TRUE(applied) << "the core runs no precise deadline";
  EXPECT_TRUE((*applied)["precise_target"] == offered[0] || (*applied)["precise_target"] == offered[1]);
  closeCoreAndHost();
}

// Opened from the core's button with the keyboard and closed with it, the planner gives the
// keyboard back: the core window is in front again and the next Tab moves its focus ring. After
// Escape the focus is still on the planner's button. Enter on apply leaves the core in the precise
// view, which has no planner button: Tab goes on from where it stood, to pause.
TEST_F(HostOverlay, ThePlannerClosedByTheKeyboardGivesTheKeyboardBackToTheCore) {
  start();
  // The core's reader focus is its keyboard's: none while the ring is hidden.
  const auto focusName = [](const Reading& t) {
    return t.focus > 0 && size_t(t.focus) <= t.children.size() ? t.children[size_t(t.focus - 1)].name : "";
  };
  const auto waitCoreFocus = [&](const std::string& name) {
    return focusName(readUntil(core, [&](const Reading& t) { return focusName(t) == name; }));
  };
  constexpr const char* kPlannerButton = "选择日期与结束时间";
  std::string tabs = "key --delay 60";
  for (int i = tabsBetween(defaultState(), "", "date_planner"); i > 0; --i) tabs += " Tab";
  ASSERT_TRUE(xdo(tabs));
  ASSERT_EQ(waitCoreFocus(kPlannerButton), kPlannerButton) << "Tab did not reach the planner's button";
  const struct {
    const char* how;
    std::initializer_list<const char*> keys;
    const char* focus;  // the core's focus once the planner closed
    const char* next;   // and after Tab
  } closings[] = {{"Escape", {"Escape"}, kPlannerButton, "提醒：关闭"},
                  {"Enter on apply", {"Tab", "Tab", "Tab", "Return"}, "", "暂停"}};
  for (const auto& c : closings) {
    SCOPED_TRACE(c.how);
    offered[0] = host::defaultDeadline(nowMs());
    keys({"Return"});
    const auto w = findWindowOf(kPlannerClass, host.pid(), kWaitMs);
    ASSERT_TRUE(w) << "Enter on the core's planner button opened nothing";
    planner = *w;
    offered[1] = host::defaultDeadline(nowMs());
    // Keys need the keyboard, not the screen: under Wine a planner shown again can be drawn in its
    // place while the window system still tells the place it was made at.
    ASSERT_TRUE(waitForeground(planner.hwnd)) << "the planner did not take the keyboard";
    keys(c.keys);
    ASSERT_TRUE(waitHidden(kPlannerClass, host.pid())) << "the planner stayed";
    EXPECT_TRUE(waitForeground(core.hwnd)) << "the core window did not come back in front";
    EXPECT_EQ(waitCoreFocus(c.focus), c.focus) << "the core's focus once the planner closed";
    keys({"Tab"});
    EXPECT_EQ(waitCoreFocus(c.next), c.next) << "Tab did not move the core's focus";
    ASSERT_TRUE(screenshot("host_date_planner_keyboard_back"));
    // Back to the planner's button for the apply round.
    if (&c == &closings[0]) keys({"shift+Tab"});
  }
  const auto applied = waitConfig(startedDeadline);
  ASSERT_TRUE(applied) << "Enter on apply started no deadline";
  EXPECT_TRUE((*applied)["precise_target"] == offered[0] || (*applied)["precise_target"] == offered[1]);
  closeCoreAndHost();
}

// A screen reader reads the planner by its title, the pickers by their labels with the chosen date
// and time as values, and the buttons as drawn; its press on cancel closes the planner.
TEST_F(HostOverlay, AScreenReaderReadsThePlannerAndPressesCancel) {
  start();
  ASSERT_NO_FATAL_FAILURE(openPlanner());
  const Reading t = readTree(planner);
  EXPECT_EQ(t.name, "选择日期与结束时间");
  ASSERT_EQ(t.children.size(), 4u) << "children of the planner";
  // The pickers offer the next 18:00, of the day before or after the planner was opened.
  std::string dates[2];
  for (size_t i = 0; i < 2; ++i) {
    const LocalTime at = toLocal(offered[i]);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", at.year, at.month, at.day);
    dates[i] = text;
  }
  EXPECT_TRUE(t.children[0].value == dates[0] || t.children[0].value == dates[1]) << t.children[0].value;
  const struct {
    const char* name;
    long role;
    std::string value;
    const char* action;
  } want[] = {{"结束日期", kRoleDropList, t.children[0].value, ""},
              {"结束时间", kRoleSpinButton, "18:00:00", ""},
              {"取消", kRolePushButton, "", "按下"},
              {"应用并开始倒数", kRolePushButton, "", "按下"}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].name);
    const Child& c = t.children[i];
    EXPECT_EQ(c.name, want[i].name);
    EXPECT_EQ(c.role, want[i].role);
    EXPECT_EQ(c.value, want[i].value);
    EXPECT_EQ(c.action, want[i].action);
    EXPECT_FALSE(c.window) << "the planner answers for its pickers";
    EXPECT_EQ(c.hit, c.id) << "its place on the screen is not where it is found";
  }
  // The keyboard starts in the date picker, which the planner tells, and Tab takes it to the time
  // picker, the planner's second child.
  EXPECT_EQ(t.focus, 1);
  EXPECT_TRUE(t.children[0].state & kFocused);
  keys({"Tab"});
  const Reading moved = readUntil(planner, [](const Reading& r) { return r.focus == 2; });
  EXPECT_EQ(moved.focus, 2);
  ASSERT_EQ(moved.children.size(), 4u);
  EXPECT_TRUE(moved.children[1].state & kFocused);
  EXPECT_FALSE(moved.children[0].state & kFocused);
  const auto configBefore = readFile(configPath());
  EXPECT_EQ(readTree(planner, "取消").pressed, "00000000");
  EXPECT_TRUE(waitHidden(kPlannerClass, host.pid())) << "the reader's press on cancel left the planner open";
  EXPECT_EQ(readFile(configPath()), configBefore) << "cancel changed the core";
  closeCoreAndHost();
}

TEST_F(HostOverlay, PlannerStartsItsDeadlineInPlaceOfARunningOrPausedCountdown) {
  // A week's countdown started an hour ago; the core shuts its mode tabs while it is under way.
  const auto underway = [](bool running) {
    State s = defaultState();
    s.Mode = modeText(kModeDay);
    s.Days = 7;
    s.TotalMs = s.PreviewRemaining = 7 * kDayMs;
    s.Started = true;
    s.Running = running;
    s.StartAt = nowMs() - kHourMs;
    s.EndAt = s.StartAt + s.TotalMs;
    s.PausedRemaining = s.TotalMs - kHourMs;
    return s;
  };
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "paused");
    fs::create_directories(configPath().parent_path());
    ASSERT_TRUE(writeFile(configPath(), encodeState(underway(running))));
    start();
    ASSERT_NO_FATAL_FAILURE(openPlanner());
    // The pickers offer the next 18:00, or the deadline the first round applied.
    ASSERT_NO_FATAL_FAILURE(applyPlanner());
    const auto applied = waitConfig(startedDeadline);
    ASSERT_TRUE(applied) << "the core runs no precise deadline: " << readFile(configPath()).value_or("");
    const int64_t target = (*applied)["precise_target"];
    EXPECT_TRUE(target == offered[0] || target == offered[1]) << "precise_target " << target;
    // The new deadline runs in place of the old countdown: nothing of that is left.
    EXPECT_EQ((*applied)["days"], 0);
    EXPECT_EQ((*applied)["end_at"], target);
    EXPECT_GT((*applied)["start_at"], nowMs() - 60'000);
    const auto addon = readJson(addonPath());
    ASSERT_TRUE(addon) << "no add-on settings written";
    EXPECT_EQ((*addon)["last_deadline"], target);
    closeCoreAndHost();
  }
}

}  // namespace
}  // namespace qv::e2e
