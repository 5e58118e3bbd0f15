// The core used as a person uses it: real X clicks, drags, wheel steps and keys on its window
// (and the host's synthetic clicks, and the shell's notification-area callback), checked against
// what it stores in countdown.json, the registry and what it shows. Region positions come from
// drawing the same screen natively, so the tests carry no copied coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "common/clock.h"
#include "contract/names.h"
#include "core/canvas/canvas_size.h"
#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "core/persist/codec.h"
#include "core/screens/screens.h"
#include "core/ui/keyboard.h"
#include "core/ui/pointer.h"
#include "core/ui/system.h"
#include "draw/hits.h"
#include "draw/recording_painter.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host_fixture.h"

namespace qv::e2e {
namespace {

using nlohmann::json;

constexpr int kWaitMs = 15000;


bool xdo(const std::string& args) { return run("xdotool " + args).exitCode == 0; }

// The status pill's label among the draw calls of a frame.
const DrawCall* pillCall(const RecordingPainter& dc) {
  for (const DrawCall& d : dc.calls)
    if (d.kind == DrawCall::Kind::Text &&
        (d.text == "尚未开始" || d.text == "进行中" || d.text == "已暂停" || d.text == "已结束"))
      return &d;
  return nullptr;
}

// The pill's ink in each of its four looks, drawn natively from variations of `s`.
std::vector<Color> pillInks(State s) {
  const int64_t now = nowMs();
  std::vector<Color> inks;
  for (int look = 0; look < 4; ++look) {
    s.Started = look > 0;
    s.Running = look != 2;
    s.PausedRemaining = 60'000;
    s.EndAt = look == 3 ? now - 1000 : now + 60'000;
    const RecordingPainter dc = drawNatively(s, {});
    if (const DrawCall* d = pillCall(dc)) inks.push_back(d->color);
  }
  return inks;
}

// The pixels of a screen rectangle, as 0xRRGGBB.
std::vector<uint32_t> pixels(const std::string& png, Point a, Point b) {
  const auto r = run("convert " + shellQuote(png) + " -crop " + std::to_string(b.X - a.X) + "x" +
                     std::to_string(b.Y - a.Y) + "+" + std::to_string(a.X) + "+" + std::to_string(a.Y) +
                     " -depth 8 txt:- | grep -o '#[0-9A-F]\\{6\\}'");
  std::vector<uint32_t> out;
  for (size_t i = r.out.find('#'); i != std::string::npos; i = r.out.find('#', i + 1))
    out.push_back(uint32_t(std::stoul(r.out.substr(i + 1, 6), nullptr, 16)));
  return out;
}

// Of the candidate inks, the one the antialiased text pixels are blends of: every pixel that
// differs from the background (the commonest colour) is fitted as background + a * (ink -
// background), and the ink with the smallest total misfit wins.
uint32_t closestInk(const std::vector<uint32_t>& px, const std::vector<uint32_t>& inks) {
  std::map<uint32_t, int> counts;
  for (uint32_t p : px) ++counts[p];
  const uint32_t bg = std::max_element(counts.begin(), counts.end(), [](auto& x, auto& y) { return x.second < y.second; })->first;
  const auto ch = [](uint32_t c, int i) { return double(c >> (16 - 8 * i) & 0xFF); };
  uint32_t best = 0;
  double bestMisfit = 1e300;
  for (uint32_t ink : inks) {
    double misfit = 0;
    for (uint32_t p : px) {
      double num = 0, den = 0;
      for (int i = 0; i < 3; ++i) {
        num += (ch(p, i) - ch(bg, i)) * (ch(ink, i) - ch(bg, i));
        den += (ch(ink, i) - ch(bg, i)) * (ch(ink, i) - ch(bg, i));
      }
      const double a = den > 0 ? std::clamp(num / den, 0.0, 1.0) : 0.0;
      for (int i = 0; i < 3; ++i) {
        const double e = ch(p, i) - (ch(bg, i) + a * (ch(ink, i) - ch(bg, i)));
        misfit += e * e;
      }
    }
    if (misfit < bestMisfit) bestMisfit = misfit, best = ink;
  }
  return best;
}

// Takes screenshots until `ok` holds for one (the window paints soon after a change, but not at
// once), within kWaitMs; the last one either way, nothing when none could be taken.
std::optional<std::string> shotUntil(const std::string& name, const std::function<bool(const std::string&)>& ok) {
  std::optional<std::string> shot;
  const int64_t end = nowMs() + kWaitMs;
  do {
    shot = screenshot(name);
    if (shot && ok(*shot)) break;
    sleepMs(100);
  } while (nowMs() < end);
  return shot;
}

// Looks for a window of the class until `ok` holds for it, within kWaitMs; the last one found.
std::optional<WindowInfo> windowUntil(const WineApp& app, const std::function<bool(const WindowInfo&)>& ok,
                                      bool visibleOnly = true) {
  std::optional<WindowInfo> w;
  const int64_t end = nowMs() + kWaitMs;
  do {
    w = app.findWindow(kCoreWindowClass, 500, visibleOnly);
    if (w && ok(*w)) break;
    sleepMs(100);
  } while (nowMs() < end);
  return w;
}

class CoreUi : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(start()); }

  bool start() {
    if (!app.launch()) return false;
    const auto w = app.findWindow(kCoreWindowClass);
    if (!w) return false;
    win = *w;
    // Keys go to the window that has the focus, once it has it.
    return xdo("mousemove " + std::to_string(win.originX + 5) + " " + std::to_string(win.originY + 5) + " click 1") &&
           waitForeground(win.hwnd);
  }

  void quit() {
    ASSERT_TRUE(app.postClose(win.hwnd));
    ASSERT_TRUE(app.waitExit(10000)) << "the core did not end after WM_CLOSE";
  }

  std::string statePath() const {
    return (std::filesystem::path(app.appData()) / kCoreDataFolder / kCoreConfigFile).string();
  }

  std::string stateText() const {
    std::ifstream in(statePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Polls countdown.json until `ok` holds for it; the last reading either way.
  json waitState(const std::function<bool(const json&)>& ok, const std::string& what) const {
    json j;
    const int64_t end = nowMs() + kWaitMs;
    do {
      j = json::parse(stateText(), nullptr, false);
      if (!j.is_discarded() && j.is_object() && ok(j)) return j;
      sleepMs(100);
    } while (nowMs() < end);
    ADD_FAILURE() << "countdown.json never showed: " << what << "\nlast: " << stateText();
    return j;
  }

  Point screenOf(std::string_view id, const View& v = {}) const { return logicalToScreen(win, centre(regionOf(id, v))); }

  void moveTo(Point p) const { ASSERT_TRUE(xdo("mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y))); }

  // A real click on a region, then the pointer parked on the empty top-left of the canvas so
  // no hover look stays on what is checked next.
  void click(std::string_view id, const View& v = {}) const {
    moveTo(screenOf(id, v));
    ASSERT_TRUE(xdo("click 1"));
    moveTo(logicalToScreen(win, {2, 2}));
  }

  // The host's way: button down and up sent to the window at the region's centre in client pixels.
  void syntheticClick(std::string_view id, const View& v = {}) const {
    const Rect c = logicalToClient(regionOf(id, v), win.clientW, win.clientH, logicalSize(false));
    const Point p = centre(c);
    ASSERT_EQ(probe("click " + std::to_string(win.hwnd) + " " + std::to_string(p.X) + " " + std::to_string(p.Y)).exitCode,
              0);
  }

  // The window shows what the native frame draws for the stored state: each footer button's
  // fill (enabled or not) and the status pill's ink.
  void expectShownLike(const json& stored, std::string_view step) {
    auto decoded = decodeState(stored.dump());
    ASSERT_TRUE(decoded) << step;
    State s = decoded->st;
    s.Mode = modeText(decoded->mode);
    s.VersionOverride = internText(decoded->versionOverride);
    const RecordingPainter dc = drawNatively(s, {decoded->mode == kModeNone ? kModeDay : std::string_view(decoded->mode)});
    // Each footer button's fill, left of its centred label and clear of the rounded border.
    std::vector<std::pair<Point, uint32_t>> fills;
    for (std::string_view id : {"start", "pause", "resume", "reset"}) {
      const Rect r = regionOf(id);
      const auto call = std::find_if(dc.calls.begin(), dc.calls.end(), [&](const DrawCall& d) {
        return d.kind == DrawCall::Kind::Round && d.r.Left == r.Left && d.r.Top == r.Top && d.r.Right == r.Right;
      });
      ASSERT_NE(call, dc.calls.end()) << id;
      fills.emplace_back(logicalToScreen(win, {r.Left + 14, (r.Top + r.Bottom) / 2}), screenRgb(call->color));
    }
    const auto fillsShown = [&](const std::string& png) {
      return std::ranges::all_of(fills, [&](const auto& f) { return pixelAt(png, f.first.X, f.first.Y) == f.second; });
    };
    const auto shot = shotUntil("core_ui_" + std::string(step), fillsShown);
    ASSERT_TRUE(shot);
    for (const auto& [at, fill] : fills) EXPECT_EQ(pixelAt(*shot, at.X, at.Y), fill) << step << ": footer at " << at.X;
    const DrawCall* pill = pillCall(dc);
    ASSERT_TRUE(pill);
    const Point a = logicalToScreen(win, {pill->r.Left, pill->r.Top});
    const Point b = logicalToScreen(win, {pill->r.Right, pill->r.Bottom});
    const std::vector<uint32_t> px = pixels(*shot, a, b);
    std::vector<uint32_t> inks;
    for (Color c : pillInks(s)) inks.push_back(screenRgb(c));
    EXPECT_EQ(closestInk(px, inks), screenRgb(pill->color))
        << step << ": the status pill is not drawn in the ink of \"" << pill->text << "\"";
  }

  WineApp app{winBuildDir() + "/core/Quorvell_core.exe"};
  WindowInfo win;
};

// ---- The day countdown's life, by real and by synthetic clicks ----

class Lifecycle : public CoreUi, public ::testing::WithParamInterface<bool> {
 protected:
  void press(std::string_view id) {
    if (GetParam())
      syntheticClick(id);
    else
      click(id);
  }
};

TEST_P(Lifecycle, ChooseStartPauseResumeReset) {
  constexpr int64_t kSeven = 7 * 86'400'000LL;
  press("day_7");
  json j = waitState([](const json& s) { return s["mode"] == "day" && s["days"] == 7; }, "7 days chosen");
  EXPECT_EQ(j["total_ms"], kSeven);
  EXPECT_EQ(j["started"], false);
  expectShownLike(j, "chosen");

  int64_t before = nowMs();
  press("start");
  j = waitState([](const json& s) { return s["started"] == true && s["running"] == true; }, "started");
  int64_t after = nowMs();
  const int64_t startAt = j["start_at"], endAt = j["end_at"];
  EXPECT_GE(startAt, before);
  EXPECT_LE(startAt, after);
  EXPECT_EQ(endAt - startAt, kSeven);
  expectShownLike(j, "running");

  press("pause");
  j = waitState([](const json& s) { return s["running"] == false; }, "paused");
  EXPECT_EQ(j["started"], true);
  const int64_t left = j["paused_remaining"];
  EXPECT_GT(left, 0);
  EXPECT_LT(left, kSeven);
  expectShownLike(j, "paused");

  before = nowMs();
  press("resume");
  j = waitState([](const json& s) { return s["running"] == true; }, "resumed");
  after = nowMs();
  // The run goes on from where it stopped: the new end is the resume instant plus what was left.
  const int64_t resumedEnd = j["end_at"];
  EXPECT_GT(resumedEnd, endAt);
  EXPECT_GE(resumedEnd - left, before);
  EXPECT_LE(resumedEnd - left, after);
  EXPECT_EQ(j["start_at"], startAt);
  expectShownLike(j, "resumed");

  press("reset");
  j = waitState([](const json& s) { return s["started"] == false; }, "reset");
  EXPECT_EQ(j["running"], false);
  EXPECT_EQ(j["end_at"], 0);
  EXPECT_EQ(j["mode"], "day");
  EXPECT_EQ(j["days"], 7);
  expectShownLike(j, "reset");
  quit();
}

INSTANTIATE_TEST_SUITE_P(Clicks, Lifecycle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Synthetic" : "Real"; });

// ---- Hours: typed, clamped, dragged ----

TEST_F(CoreUi, HourBoxClampsTypedValueAndSliderFollowsTheDrag) {
  const View hours{kModeHour};
  click("tab_hour");
  moveTo(screenOf("edit_hour", hours));
  ASSERT_TRUE(xdo("click 1"));
  // Keys go to the editor once it shows.
  ASSERT_EQ(probe("child " + std::to_string(win.hwnd) + " Edit shown 5000").exitCode, 0);
  ASSERT_TRUE(xdo("type --delay 50 25"));
  // A click on an empty spot takes the focus and commits the text.
  click("tab_hour");
  json j = waitState([](const json& s) { return s["mode"] == "hour" && s["hours"] == 24; }, "24 hours");
  EXPECT_EQ(j["total_ms"], 24 * 3'600'000LL);

  // Drag the knob from the track's start to its middle.
  const Rect track = regionOf("hour_slider", hours);
  const int32_t y = (track.Top + track.Bottom) / 2;
  const Rect bar = hourTrackRect(false);
  const int32_t target = (bar.Left + bar.Right) / 2;
  fullscreen = false;
  const int64_t expected = hourValueAt(target);
  ASSERT_EQ(hourValueAt(target - 3), expected);  // a pixel of rounding cannot change the hour
  ASSERT_EQ(hourValueAt(target + 3), expected);
  moveTo(logicalToScreen(win, {bar.Left + 2, y}));
  ASSERT_TRUE(xdo("mousedown 1"));
  for (int32_t x = bar.Left + 40; x < target; x += 40) moveTo(logicalToScreen(win, {x, y}));
  moveTo(logicalToScreen(win, {target, y}));
  ASSERT_TRUE(xdo("mouseup 1"));
  j = waitState([&](const json& s) { return s["hours"] == expected; }, "hours from the drag");
  EXPECT_EQ(j["total_ms"], expected * 3'600'000LL);
  EXPECT_EQ(j["started"], false);
  quit();
}

// ---- The inline editor by keys ----

TEST_F(CoreUi, EnterCommitsTheEditorAndEscapeDropsWhatWasTyped) {
  const View hours{kModeHour};
  // Keys go to the editor once it shows.
  const auto openEditor = [&] {
    click("edit_hour", hours);
    return probe("child " + std::to_string(win.hwnd) + " Edit shown 5000").exitCode == 0;
  };
  click("tab_hour");
  ASSERT_TRUE(openEditor());
  ASSERT_TRUE(xdo("type --delay 50 5"));
  ASSERT_TRUE(xdo("key Return"));
  waitState([](const json& s) { return s["mode"] == "hour" && s["hours"] == 5; }, "5 hours committed by Enter");

  ASSERT_TRUE(openEditor());
  ASSERT_TRUE(xdo("type --delay 50 9"));
  ASSERT_TRUE(xdo("key Escape"));
  // Had the 9 stayed in an open editor, this click would commit it first and make 10.
  click("hour_plus", hours);
  waitState([](const json& s) { return s["hours"] == 6; }, "the typed 9 dropped, 5 + 1 hours");
  quit();
}

// ---- Precise: quick target, wheel, apply, start ----

TEST_F(CoreUi, QuickTargetWheelApplyAndStartAPreciseCountdown) {
  const View precise{kModePrecise};
  click("tab_precise");
  const int64_t before = nowMs();
  click("q1", precise);
  json j = waitState([](const json& s) { return s["mode"] == "precise"; }, "+1 applied");
  const int64_t quick = j["precise_target"];
  // Now plus an hour, cut to the second.
  EXPECT_GE(quick, before / 1000 * 1000 + 3'600'000);
  EXPECT_LE(quick, nowMs() + 3'600'000);
  EXPECT_EQ(quick % 1000, 0);

  // Three wheel steps over the minute box, toward the side that does not hit its limit.
  const int64_t minute = quick / 60'000 % 60;
  const bool up = minute <= 56;
  // The core finds the box a wheel step is for where Windows reports the pointer as it takes the
  // step: the steps go once the pointer is reported on the minute box.
  moveTo(screenOf("edit_mm", precise));
  const Rect mm = regionOf("edit_mm", precise);
  const Point lt = logicalToScreen(win, {mm.Left, mm.Top}), rb = logicalToScreen(win, {mm.Right, mm.Bottom});
  const CommandResult at = probe("pointer " + std::to_string(lt.X) + " " + std::to_string(lt.Y) + " " +
                                 std::to_string(rb.X) + " " + std::to_string(rb.Y) + " " + std::to_string(kWaitMs));
  ASSERT_EQ(at.exitCode, 0) << "the pointer was not reported on the minute box: " << at.out;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(xdo(std::string("click ") + (up ? "4" : "5")));
  click("precise_apply", precise);
  const int64_t wanted = quick + (up ? 3 : -3) * 60'000;
  j = waitState([&](const json& s) { return s["precise_target"] == wanted; }, "minute moved by the wheel");

  click("start");
  j = waitState([](const json& s) { return s["started"] == true; }, "precise started");
  EXPECT_EQ(j["running"], true);
  EXPECT_EQ(j["end_at"], wanted);
  EXPECT_EQ(j["end_at"].get<int64_t>() - j["start_at"].get<int64_t>(), j["total_ms"].get<int64_t>());
  quit();
}

// ---- Window switches ----

TEST_F(CoreUi, F11FillsTheScreenAndEscapeRestores) {
  const auto screen = run("xdotool getdisplaygeometry");
  ASSERT_TRUE(xdo("key F11"));
  auto w = windowUntil(app, [&](const WindowInfo& i) {
    return std::to_string(i.clientW) + " " + std::to_string(i.clientH) + "\n" == screen.out;
  });
  ASSERT_TRUE(w);
  EXPECT_EQ(std::to_string(w->clientW) + " " + std::to_string(w->clientH) + "\n", screen.out);
  EXPECT_EQ(w->originX, 0);
  EXPECT_EQ(w->originY, 0);

  ASSERT_TRUE(xdo("key Escape"));
  w = windowUntil(app, [&](const WindowInfo& i) { return i.clientW == win.clientW && i.clientH == win.clientH; });
  ASSERT_TRUE(w);
  EXPECT_EQ(w->clientW, win.clientW);
  EXPECT_EQ(w->clientH, win.clientH);
  EXPECT_EQ(w->originX, win.originX);
  EXPECT_EQ(w->originY, win.originY);
  quit();
}

// ---- The keyboard alone ----

TEST_F(CoreUi, TheKeyboardAloneChoosesSevenDaysAndStarts) {
  const auto keys = [](std::string_view key, int times) {
    std::string args = "key --delay 60";
    for (int i = 0; i < times; ++i) args += " " + std::string(key);
    return xdo(args);
  };
  ASSERT_TRUE(keys("Tab", tabsBetween(kMainStops, "", "day_7")));
  ASSERT_TRUE(keys("Return", 1));
  json j = waitState([](const json& s) { return s["mode"] == "day" && s["days"] == 7; }, "7 days chosen");
  EXPECT_EQ(j["started"], false);

  auto decoded = decodeState(j.dump());
  ASSERT_TRUE(decoded);
  State chosen = decoded->st;
  chosen.Mode = modeText(decoded->mode);
  ASSERT_TRUE(keys("Tab", tabsBetween(kMainStopsChosen, "day_7", "start")));
  // The ring: kFocusRingGap outside start's left edge, in the ring colour of the theme.
  const Rect start = regionOf("start");
  const Point ring = logicalToScreen(win, {start.Left - kFocusRingGap, (start.Top + start.Bottom) / 2});
  const uint32_t ringColour = screenRgb(focusRingColor(palette(chosen)));
  const auto shot = shotUntil("core_keyboard_start_focused",
                              [&](const std::string& png) { return pixelAt(png, ring.X, ring.Y) == ringColour; });
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixelAt(*shot, ring.X, ring.Y), ringColour) << "no focus ring on start";

  ASSERT_TRUE(keys("space", 1));
  j = waitState([](const json& s) { return s["started"] == true && s["running"] == true; }, "started by the keyboard");
  EXPECT_EQ(j["end_at"].get<int64_t>() - j["start_at"].get<int64_t>(), 7 * kDayMs);
  quit();
}

TEST_F(CoreUi, SettingsSwitchClockAndAutostart) {
  const View settings{kModeDay, true};
  click("settings");
  click("set_showclock_no", settings);
  waitState([](const json& s) { return s["show_clock"] == false; }, "clock hidden");
  click("set_showclock_yes", settings);
  waitState([](const json& s) { return s["show_clock"] == true; }, "clock shown");

  const std::string query = "wine reg query " + shellQuote(std::string(kRunKey)) + " /v " +
                            shellQuote(std::string(kRunValueName));
  click("set_autostart_yes", settings);
  waitState([](const json& s) { return s["auto_start"] == true; }, "autostart on");
  // The value holds the program's path in double quotes.
  const std::string quoted = "\"" + windowsPath(winBuildDir() + "/core/Quorvell_core.exe") + "\"";
  CommandResult r;
  for (int i = 0; i < 30 && (r = run(query)).out.find(quoted) == std::string::npos; ++i) sleepMs(300);
  EXPECT_NE(r.out.find("REG_SZ    " + quoted), std::string::npos) << r.out;

  click("set_autostart_no", settings);
  waitState([](const json& s) { return s["auto_start"] == false; }, "autostart off");
  for (int i = 0; i < 30 && (r = run(query)).exitCode == 0; ++i) sleepMs(300);
  EXPECT_NE(r.exitCode, 0) << "the Run value is still there: " << r.out;
  quit();
}

// ---- Closing, the tray, and a run that outlives the program ----

TEST_F(CoreUi, CloseToTrayThenQuitAndTheRunContinuesAfterRestart) {
  const View settings{kModeDay, true};
  click("day_7");
  click("start");
  const json started = waitState([](const json& s) { return s["running"] == true; }, "started");
  click("settings");
  click("set_closetray_yes", settings);
  waitState([](const json& s) { return s["close_to_tray"] == true; }, "close to tray on");

  ASSERT_TRUE(app.postClose(win.hwnd));
  const auto hidden = windowUntil(app, [](const WindowInfo& i) { return !i.visible; }, false);
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->visible);
  EXPECT_FALSE(app.waitExit(0)) << "the process ended";

  const auto icon = trayIcon();
  ASSERT_TRUE(icon) << "no tray window";
  moveTo(*icon);
  ASSERT_TRUE(xdo("click 1"));
  const auto back = app.findWindow(kCoreWindowClass, 5000);
  ASSERT_TRUE(back) << "the tray icon did not bring the window back";
  win = *back;

  click("set_closetray_no", settings);
  waitState([](const json& s) { return s["close_to_tray"] == false; }, "close to tray off");
  quit();
  // The file is whole and holds the run.
  const json closed = json::parse(stateText(), nullptr, false);
  ASSERT_FALSE(closed.is_discarded()) << stateText();
  EXPECT_EQ(closed.size(), 27u);
  EXPECT_TRUE(decodeState(stateText()));
  EXPECT_EQ(closed["end_at"], started["end_at"]);
  EXPECT_EQ(closed["running"], true);

  // The restarted core keeps the absolute instants and the time left has gone down meanwhile.
  sleepMs(1000);
  ASSERT_TRUE(start());
  const int64_t before = nowMs();
  click("pause");
  const json paused = waitState([](const json& s) { return s["running"] == false; }, "paused after restart");
  EXPECT_EQ(paused["end_at"], started["end_at"]);
  EXPECT_EQ(paused["start_at"], started["start_at"]);
  const int64_t left = paused["paused_remaining"];
  EXPECT_LE(left, started["end_at"].get<int64_t>() - before);
  EXPECT_GT(left, started["end_at"].get<int64_t>() - nowMs() - 1000);
  quit();
}

TEST_F(CoreUi, TheTrayBringsBackAWindowParkedOffScreen) {
  // Where a host that ended abnormally leaves the window: shown, but on no monitor.
  ASSERT_EQ(probe("move " + std::to_string(win.hwnd) + " -32000 -32000").exitCode, 0);
  const auto parked = app.findWindow(kCoreWindowClass, 2000);
  ASSERT_TRUE(parked);
  ASSERT_LT(parked->originX, -30000);
  const auto icon = trayIcon();
  ASSERT_TRUE(icon) << "no tray window";
  moveTo(*icon);
  ASSERT_TRUE(xdo("click 1"));
  std::optional<WindowInfo> back;
  for (int i = 0; i < 30 && (!back || back->originX < 0); ++i, sleepMs(100))
    back = app.findWindow(kCoreWindowClass, 1000);
  ASSERT_TRUE(back);
  EXPECT_GE(back->originX, 0);
  EXPECT_GE(back->originY, 0);
  EXPECT_LE(back->originX + back->clientW, 1920);
  EXPECT_LE(back->originY + back->clientH, 1080);
  quit();
}

// A menu asked for from the keyboard (Shift+F10 or the menu key on the focused icon) opens at the
// icon, wherever the pointer is. Nothing here sends that on a key, so the callback is posted as the
// shell posts it: the icon's place in wParam, WM_CONTEXTMENU and the icon's id in lParam.
TEST_F(CoreUi, TheTrayMenuAskedForByTheKeyboardOpensAtTheIcon) {
  const auto icon = trayIcon();
  ASSERT_TRUE(icon) << "no tray window";
  // Far from the icon and off the window, so the click that closes the menu lands on nothing.
  const Point pointer{1800, 1040};
  moveTo(pointer);
  constexpr unsigned kTrayCallback = 0x8001;  // WM_APP + 1, the message the icon was added with
  constexpr unsigned kContextMenu = 0x7B, kIconId = 1;
  const unsigned anchor = unsigned(icon->Y) << 16 | unsigned(icon->X);
  ASSERT_EQ(probe("post " + std::to_string(win.hwnd) + " " + std::to_string(kTrayCallback) + " " +
                  std::to_string(anchor) + " " + std::to_string(kIconId << 16 | kContextMenu))
                .exitCode,
            0);
  const auto menu = findWindowOf("#32768", app.pid(), kWaitMs);
  ASSERT_TRUE(menu) << "no menu";
  ASSERT_TRUE(screenshot("core_tray_menu_keyboard"));
  // The tray lies at the top left of the screen, where the menu fits below and right of the icon.
  EXPECT_EQ((Point{menu->left, menu->top}), *icon)
      << "the menu lies at " << menu->left << "," << menu->top << "-" << menu->right << "," << menu->bottom
      << ", not at the icon (the pointer is at " << pointer.X << "," << pointer.Y << ")";
  // A click away from the menu closes it without a choice.
  ASSERT_TRUE(xdo("click 1"));
  EXPECT_TRUE(waitHidden("#32768", app.pid())) << "the menu stayed";
  quit();
}

}  // namespace
}  // namespace qv::e2e
