// The core window as a screen reader reads it: its client object fetched from another process
// (the probe) through oleacc, as an assistive program does, and its default actions used to run a
// countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "contract/names.h"
#include "tests/e2e/access_reading.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

// The seconds the figures' text tells ("6天 23小时 59分 58秒"); -1 for another text.
long secondsSpoken(const std::string& text) {
  int d = 0, h = 0, m = 0, s = 0;
  if (std::sscanf(text.c_str(), "%d天 %d小时 %d分 %d秒", &d, &h, &m, &s) != 4 || !text.ends_with("秒")) return -1;
  return ((d * 24L + h) * 60 + m) * 60 + s;
}

// The text that holds the time left while a countdown of days is under way.
const Child* figures(const Reading& t) {
  const auto at = std::ranges::find_if(t.children, [](const Child& c) { return secondsSpoken(c.name) >= 0; });
  return at == t.children.end() ? nullptr : &*at;
}

class CoreAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.launch());
    const auto found = app.findWindow(kCoreWindowClass);
    ASSERT_TRUE(found) << "no core window appeared";
    w = *found;
  }
  void TearDown() override {
    if (w.hwnd) {
      EXPECT_TRUE(app.postClose(w.hwnd));
      EXPECT_TRUE(app.waitExit(10000)) << "the core did not end after WM_CLOSE";
    }
  }
  WineApp app{winBuildDir() + "/core/Quorvell_core.exe"};
  WindowInfo w;
};

TEST_F(CoreAccess, ChildrenCarryTheirRolesNamesStatesAndScreenPlaces) {
  const Reading t = readTree(w);
  EXPECT_EQ(t.role, kRoleClient);
  EXPECT_TRUE(t.parent) << "the parent is the window's frame object";
  ASSERT_EQ(t.count, long(t.children.size()));
  ASSERT_GT(t.count, 20);

  const Child& status = t.children.front();
  EXPECT_EQ(status.role, kRoleStaticText);
  EXPECT_EQ(status.name, "尚未开始");
  EXPECT_EQ(status.action, "") << "a text has no action";

  const struct {
    const char* name;
    long role;
    unsigned long set, clear;  // state bits that must be on, and off
  } expected[] = {
      {"按天", kRolePageTab, kSelected | kFocusable, kUnavailable},
      {"按小时", kRolePageTab, kFocusable, kSelected | kUnavailable},
      {"精确时间", kRolePageTab, kFocusable, kSelected},
      {"设置", kRolePushButton, kFocusable, kUnavailable},
      {"置顶", kRolePushButton, kFocusable, 0},
      {"紧凑模式", kRolePushButton, kFocusable, 0},
      {"浅色主题", kRoleRadioButton, kChecked, 0},
      {"玫瑰主题", kRoleRadioButton, 0, kChecked},
      {"自定义天数", kRoleText, kFocusable, kUnavailable},
      {"开始倒计时", kRolePushButton, kUnavailable, kFocusable},
      {"暂停", kRolePushButton, kUnavailable, 0},
      {"当前目标：请选择倒计时时长  0天倒计时", kRoleStaticText, kReadOnly, kFocusable},
      {"当前模式：按天", kRoleStaticText, kReadOnly, kFocusable},
      {"0秒", kRoleStaticText, kReadOnly, kFocusable},
      {"完成进度：0.00%", kRoleStaticText, kReadOnly, kFocusable},
      {"总计划：未设置", kRoleStaticText, kReadOnly, kFocusable},
      {"开始时间：—", kRoleStaticText, kReadOnly, kFocusable},
      {"预计结束：—", kRoleStaticText, kReadOnly, kFocusable},
  };
  for (const auto& e : expected) {
    const Child* c = t.named(e.name);
    ASSERT_TRUE(c) << "no child named " << e.name;
    EXPECT_EQ(c->role, e.role) << e.name;
    EXPECT_EQ(c->state & e.set, e.set) << e.name << " state " << std::hex << c->state;
    EXPECT_EQ(c->state & e.clear, 0u) << e.name << " state " << std::hex << c->state;
  }
  EXPECT_EQ(t.named("设置")->action, "按下");
  EXPECT_EQ(t.named("自定义天数")->value, "0");
  // The goal card, the panel's texts and the footer in reading order.
  const auto id = [&](const char* name) { return t.named(name) ? t.named(name)->id : -1; };
  EXPECT_LT(id("设置"), id("当前目标：请选择倒计时时长  0天倒计时"));
  EXPECT_LT(id("当前模式：按天"), id("按天"));
  EXPECT_LT(id("选择日期与结束时间"), id("0秒"));
  EXPECT_EQ(id("0秒") + 1, id("完成进度：0.00%"));
  EXPECT_EQ(id("总计划：未设置") + 3, id("开始倒计时"));

  // Every place is on the client area, in screen pixels, and finds its own child again.
  for (const Child& c : t.children) {
    EXPECT_GT(c.w, 0) << c.name;
    EXPECT_GT(c.h, 0) << c.name;
    EXPECT_GE(c.x, w.originX) << c.name;
    EXPECT_GE(c.y, w.originY) << c.name;
    EXPECT_LE(c.x + c.w, w.originX + w.clientW) << c.name;
    EXPECT_LE(c.y + c.h, w.originY + w.clientH) << c.name;
    EXPECT_EQ(c.hit, c.id) << c.name << " at its centre";
  }
  // The tabs sit in one row, left to right, in the reading order.
  const Child *day = t.named("按天"), *hour = t.named("按小时");
  EXPECT_LT(day->id, hour->id);
  EXPECT_LT(day->x, hour->x);
  EXPECT_EQ(day->y, hour->y);

  // Another theme chosen by its dot: the same children, the choice moved.
  EXPECT_EQ(readTree(w, "靛蓝主题").pressed, "00000000");
  const Reading dark = readUntil(w, [](const Reading& r) {
    return r.named("靛蓝主题") && (r.named("靛蓝主题")->state & kChecked);
  });
  EXPECT_TRUE(dark.named("靛蓝主题")->state & kChecked);
  EXPECT_FALSE(dark.named("浅色主题")->state & kChecked);
  ASSERT_EQ(dark.children.size(), t.children.size());
  for (size_t i = 0; i < t.children.size(); ++i) EXPECT_EQ(dark.children[i].name, t.children[i].name);
}

TEST_F(CoreAccess, DefaultActionsRunACountdownAndTheTextTellsTheTimeLeft) {
  EXPECT_EQ(readTree(w, "7天").pressed, "00000000");
  const Reading chosen = readUntil(w, [](const Reading& t) {
    const Child* start = t.named("开始倒计时");
    return start && !(start->state & kUnavailable);
  });
  ASSERT_TRUE(chosen.named("开始倒计时"));
  EXPECT_FALSE(chosen.named("开始倒计时")->state & kUnavailable) << "7 days chosen: start is usable";
  EXPECT_EQ(chosen.named("自定义天数")->value, "7");

  EXPECT_EQ(readTree(w, "开始倒计时").pressed, "00000000");
  constexpr long kWeek = 7 * 86400;
  const Reading running = readUntil(w, [](const Reading& t) { return t.children.front().name == "进行中"; });
  EXPECT_EQ(running.children.front().name, "进行中");
  ASSERT_TRUE(figures(running)) << "no text holds the time left";
  const long left = secondsSpoken(figures(running)->name);
  EXPECT_LE(left, kWeek) << figures(running)->name;
  EXPECT_GT(left, kWeek - 30) << figures(running)->name;
  EXPECT_EQ(figures(running)->role, kRoleStaticText);
  EXPECT_TRUE(running.named("总计划：7 天计划"));
  EXPECT_TRUE(running.named("按天")->state & kUnavailable) << "tabs wait while a countdown runs";
  EXPECT_FALSE(running.named("暂停")->state & kUnavailable);
  EXPECT_EQ(readTree(w, "开始倒计时").pressed, "80020003") << "a disabled region is not pressed (DISP_E_MEMBERNOTFOUND)";

  EXPECT_EQ(readTree(w, "暂停").pressed, "00000000");
  const Reading paused = readUntil(w, [](const Reading& t) { return t.children.front().name == "已暂停"; });
  EXPECT_EQ(paused.children.front().name, "已暂停");
  ASSERT_TRUE(figures(paused));
  const long pausedLeft = secondsSpoken(figures(paused)->name);
  EXPECT_LE(pausedLeft, left) << figures(paused)->name;
  EXPECT_GT(pausedLeft, kWeek - 60) << figures(paused)->name;

  // The settings page is read alike; over it the state text tells the time left.
  EXPECT_EQ(readTree(w, "设置").pressed, "00000000");
  const Reading settings = readUntil(w, [](const Reading& t) { return t.named("返回主界面") != nullptr; });
  ASSERT_TRUE(settings.named("最小化进入托盘：是"));
  EXPECT_EQ(settings.named("最小化进入托盘：是")->role, kRoleRadioButton);
  EXPECT_TRUE(settings.named("最小化进入托盘：是")->state & kChecked);
  EXPECT_TRUE(settings.children.front().name.starts_with("已暂停 · 剩余 ")) << settings.children.front().name;
  EXPECT_FALSE(figures(settings)) << "the figures are out of view";

  // The fullscreen view is read alike, from its wider canvas over the whole screen.
  EXPECT_EQ(readTree(w, "全屏").pressed, "00000000");
  const Reading wide = readUntil(w, [](const Reading& t) { return t.named("退出全屏") != nullptr; });
  ASSERT_TRUE(wide.named("退出全屏"));
  EXPECT_TRUE(wide.named("退出全屏")->state & kPressed) << "the button is held on in the fullscreen view";
  const auto screen = findWindowOf(kCoreWindowClass, app.pid());
  ASSERT_TRUE(screen);
  for (const Child& c : wide.children) {
    EXPECT_GE(c.x, screen->originX) << c.name;
    EXPECT_LE(c.x + c.w, screen->originX + screen->clientW) << c.name;
    EXPECT_EQ(c.hit, c.id) << c.name << " at its centre";
  }
  const Child* back = wide.named("返回主界面");
  ASSERT_TRUE(back);
  EXPECT_GT(back->w, settings.named("返回主界面")->w) << "the wide canvas fills a larger client";
}

TEST_F(CoreAccess, TheOpenEditorIsReadByItsFieldsLabelAndWhatItHolds) {
  const Point tab = screenOfRegion(w, "tab_precise"), date = screenOfRegion(w, "edit_date", {kModePrecise});
  ASSERT_TRUE(clickAt(tab.X, tab.Y));
  ASSERT_TRUE(clickAt(date.X, date.Y));
  // What a reader fetches from the focused edit control itself.
  const auto readEditor = [&] {
    const CommandResult r = probe("child " + std::to_string(w.hwnd) + " Edit shown 5000");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::string line = r.out.substr(0, r.out.find('\n'));
    if (line.ends_with('\r')) line.pop_back();
    return fields(line, '\t');
  };
  auto e = readEditor();
  EXPECT_EQ(number(e, "role"), kRoleText);
  EXPECT_EQ(e["name"], "目标日期");
  EXPECT_EQ(e["value"].size(), 10u) << "the date shown, YYYY-MM-DD: " << e["value"];
  EXPECT_TRUE(number(e, "state", 16) & kFocused) << e["state"];
  ASSERT_TRUE(run("xdotool type --delay 50 2027-01-02").exitCode == 0);
  for (int i = 0; i < 20 && e["value"] != "2027-01-02"; ++i, sleepMs(150)) e = readEditor();
  EXPECT_EQ(e["value"], "2027-01-02") << "what is typed, before it is committed";
  // The window's own tree stands for it by the same name.
  const Reading t = readTree(w);
  const Child* node = t.named("目标日期");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->value, "2027-01-02");
}

TEST_F(CoreAccess, NothingIsAnnouncedBeforeAClientAskedThenTheTimeLeftAndTheFocus) {
  // A countdown started with real clicks, so that no client has asked for the window's object.
  ASSERT_TRUE(clickAt(w.originX + 5, w.originY + 5));
  const Point day7 = screenOfRegion(w, "day_7"), start = screenOfRegion(w, "start");
  ASSERT_TRUE(clickAt(day7.X, day7.Y));
  sleepMs(300);
  ASSERT_TRUE(clickAt(start.X, start.Y));
  // The probe listens 2.5 s, asks, and listens until 6 s after asking; Tab is pressed once it
  // holds the window's object.
  const std::string listen = "wine " + shellQuote(winBuildDir() + "/tests/e2e/probe.exe") + " events " +
                             std::to_string(w.hwnd) + " 2500 6000";
  const CommandResult r = run("out=$(mktemp); (" + listen + " >\"$out\") & p=$!; i=0; "
                              "until grep -q '^ready' \"$out\" || [ $i -ge 600 ]; do sleep 0.1; i=$((i+1)); done; "
                              "xdotool key Tab; wait $p; rc=$?; cat \"$out\"; rm -f \"$out\"; exit $rc",
                              120);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_NE(r.out.find("ready"), std::string::npos) << "the probe never held the object: " << r.out;
  const Reading now = readTree(w);
  ASSERT_TRUE(figures(now));
  EXPECT_EQ(now.children.front().name, "进行中");
  std::vector<long> before, named, focusedChildren;
  bool asked = false;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    asked = asked || line.starts_with("asked");
    const auto f = fields(line, ' ');
    // The system announces the window's own focus (child 0) by itself.
    if (asked && number(f, "event", 16) == kFocusEvent && number(f, "child") > 0)
      focusedChildren.push_back(number(f, "child"));
    if (number(f, "event", 16) != kNameChange) continue;
    if (!asked) before.push_back(number(f, "ms"));
    if (asked && number(f, "child") == figures(now)->id) named.push_back(number(f, "ms"));
  }
  EXPECT_TRUE(before.empty()) << r.out;
  // The figures' name moves on each second while the countdown runs, never faster.
  ASSERT_GE(named.size(), 2u) << r.out;
  for (size_t i = 1; i < named.size(); ++i) EXPECT_GE(named[i] - named[i - 1], 700) << r.out;

  // The start button went off under the keyboard's focus; Tab went on from there, to pause.
  const Reading focused = readUntil(w, [](const Reading& t) { return t.focus > 0; });
  ASSERT_GT(focused.focus, 0) << "Tab gave no child the focus";
  const Child& next = focused.children[size_t(focused.focus - 1)];
  EXPECT_EQ(next.name, "暂停");
  EXPECT_TRUE(next.state & kFocused);
  EXPECT_EQ(focusedChildren, std::vector<long>{focused.focus}) << r.out;
}

}  // namespace
}  // namespace qv::e2e
