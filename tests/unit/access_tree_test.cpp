// The core window's tree for screen readers, from frames drawn as a paint draws them.
#include <algorithm>
#include <string>
#include <vector>

#include "core/canvas/canvas_size.h"
#include "core/model/countdown.h"
#include "core/screens/screens.h"
#include "core/ui/access_tree.h"
#include "draw/recording_painter.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::UiTest;

// Shared ground for the tests below: each sets the interface's globals (st, uiTab, fullscreen,
// settingsOpen), draws a frame and looks into the tree built from it. A tree is a snapshot of one
// frame, so a test that changes a global has to call tree() again before it checks the result.
class AccessTreeTest : public UiTest {
 protected:
  // A made-up window handle. It only has to differ from 0, which is what a node without a window
  // of its own carries.
  static constexpr uintptr_t kEditor = 0x1234;

  // Draws the frame with its labels, as a paint does, and builds the tree for a client of w x h.
  AccessTree tree(int32_t w = normalW, int32_t h = normalH) {
    RecordingPainter dc;
    // The regions and labels are globals that outlive the call, so what the last frame left is
    // dropped before this one is drawn.
    resetHits(hits);
    hitLabels.clear();
    // The labels are gathered through the last argument while the frame is drawn. The regions in
    // hits and these labels are then all that the tree takes from the drawing, so drawFrame has to
    // come before coreAccessTree.
    Canvas c{dc, palette(st), hits, internText, {}, activeField, fullscreen, &hitLabels};
    drawFrame(c);
    return coreAccessTree(hits, hitLabels, w, h, kEditor);
  }
  // Returns a reference into t, so a temporary tree may be used only within the same statement, as
  // in node(tree(), key).name. A missing key fails the test but does not stop it.
  static const AccessNode& node(const AccessTree& t, std::string_view key) {
    const auto at = std::ranges::find(t.nodes, key, &AccessNode::key);
    EXPECT_NE(at, t.nodes.end()) << "no node " << key;
    // Static because it is handed out by reference; it stands in for a missing node, so the
    // caller's checks fail in turn instead of reading past the end.
    static const AccessNode none;
    return at == t.nodes.end() ? none : *at;
  }
  // For checks that a key is absent, which node() would count as a failure.
  static bool has(const AccessTree& t, std::string_view key) {
    return std::ranges::find(t.nodes, key, &AccessNode::key) != t.nodes.end();
  }
  // Keeps the order of the tree, so comparing the result with a list checks the reading order as
  // well as the set of keys.
  static std::vector<std::string> keys(const AccessTree& t) {
    std::vector<std::string> out;
    for (const AccessNode& n : t.nodes) out.push_back(n.key);
    return out;
  }
};

TEST_F(AccessTreeTest, EveryReachableRegionWithItsRoleNameAndStateInReadingOrder) {
  const AccessTree t = tree();
  // The state first, then top to bottom: the header, the goal card, the settings card with the
  // disabled regions among the rest, the countdown panel's texts and the footer. The day tab shows
  // no hour track.
  const std::vector<std::string> expected{
      "status",  "theme_0",  "theme_1",     "theme_2",   "theme_3",   "compact", "topmost",   "fullscreen",
      "settings", "goal",    "mode",        "tab_day",   "tab_hour",  "tab_precise", "edit_day", "day_0",
      "day_7",   "day_15",   "day_30",      "day_60",    "day_100",   "date_planner", "time_left", "progress",
      "card_plan", "card_start", "card_end", "start",    "pause",     "resume",  "reset",     "reminder"};
  // Compared as whole lists: a node too many, one missing or two swapped each fail here.
  EXPECT_EQ(keys(t), expected);

  // With no days chosen, start is disabled but still has a node. The chosen theme and the open tab
  // both show through the same checked flag.
  const struct {
    const char* key;
    AccessRole role;
    const char* name;
    bool enabled, checked;
  } cases[] = {
      {"status", AccessRole::StaticText, "尚未开始", true, false},
      {"theme_0", AccessRole::RadioButton, "浅色主题", true, true},
      {"theme_2", AccessRole::RadioButton, "青绿主题", true, false},
      {"compact", AccessRole::PushButton, "紧凑模式", true, false},
      {"topmost", AccessRole::PushButton, "置顶", true, false},
      {"fullscreen", AccessRole::PushButton, "全屏", true, false},
      {"settings", AccessRole::PushButton, "设置", true, false},
      {"tab_day", AccessRole::PageTab, "按天", true, true},
      {"tab_hour", AccessRole::PageTab, "按小时", true, false},
      {"tab_precise", AccessRole::PageTab, "精确时间", true, false},
      {"edit_day", AccessRole::EditableText, "自定义天数", true, false},
      {"day_7", AccessRole::PushButton, "7天", true, false},
      {"start", AccessRole::PushButton, "开始倒计时", false, false},
      {"reminder", AccessRole::PushButton, "提醒：关闭", true, false},
      {"goal", AccessRole::StaticText, "当前目标：请选择倒计时时长  0天倒计时", true, false},
      {"mode", AccessRole::StaticText, "当前模式：按天", true, false},
      {"time_left", AccessRole::StaticText, "0秒", true, false},
      {"progress", AccessRole::StaticText, "完成进度：0.00%", true, false},
      {"card_plan", AccessRole::StaticText, "总计划：未设置", true, false},
      {"card_start", AccessRole::StaticText, "开始时间：—", true, false},
      {"card_end", AccessRole::StaticText, "预计结束：—", true, false},
  };
  for (const auto& c : cases) {
    const AccessNode& n = node(t, c.key);
    EXPECT_EQ(n.role, c.role) << c.key;
    EXPECT_EQ(n.name, c.name) << c.key;
    EXPECT_EQ(n.enabled, c.enabled) << c.key;
    EXPECT_EQ(n.checked, c.checked) << c.key;
    // No field is being edited, so even edit_day has no window of its own yet.
    EXPECT_EQ(n.window, 0u) << c.key;
  }
  // The number typed in the box is the node's value; its name stays the label.
  EXPECT_EQ(node(t, "edit_day").value, "0");
  EXPECT_EQ(t.focused, -1);
}

// The client is twice as wide as the canvas and just as high, so the height holds the scale at one
// and the spare width is split in two. For the 1160 x 900 canvas the client is 2320 x 900 and each
// node moves right by 580; top and bottom stay as they are.
TEST_F(AccessTreeTest, PlacesAreClientPixelsOfTheCanvasMappingInBothViews) {
  for (const bool wide : {false, true}) {
    // Set before the size is taken and the frame drawn, since both must be of the same view.
    fullscreen = wide;
    const CanvasSize canvas = logicalSize(wide);
    // Twice the canvas's width and its height: the canvas is scaled by one, centred across.
    const int32_t w = 2 * canvas.w, h = canvas.h;
    const AccessTree t = tree(w, h);
    // Reads the regions that the tree() call above left in hits, in canvas units; called earlier
    // it would see another frame's. An unknown id gives a blank rectangle.
    const auto regionRect = [](std::string_view id) {
      for (int64_t i = 0; i < hits.len; ++i)
        if (hits.ptr[i].id.view() == id) return Rect{hits.ptr[i].Left, hits.ptr[i].Top, hits.ptr[i].Right, hits.ptr[i].Bottom};
      return Rect{};
    };
    const Rect settings = regionRect("settings");
    const int32_t shift = canvas.w / 2;
    EXPECT_EQ(node(t, "settings").r, (Rect{settings.Left + shift, settings.Top, settings.Right + shift, settings.Bottom}))
        << "wide " << wide;
    const Rect pill = statusPillRect(wide);
    EXPECT_EQ(node(t, "status").r, (Rect{pill.Left + shift, pill.Top, pill.Right + shift, pill.Bottom})) << wide;
    // The key is the same in both views. The name tells what a press will do, while checked tells
    // which view is on now.
    EXPECT_EQ(node(t, "fullscreen").name, wide ? "退出全屏" : "全屏");
    EXPECT_EQ(node(t, "fullscreen").checked, wide);
  }
}

// Follows one three-hour run through start, pause, resume and end. One second in, 2:59:59 is left
// and 1 of 10800 seconds is done, which is 0.0093 % and shows as 0.01%.
TEST_F(AccessTreeTest, TheStateFollowsTheRunAndStartedRegionsBecomeUnavailable) {
  uiTab = modeText(kModeHour);
  setHourLive(3, false);
  startCountdown();
  // The test's own clock, so the time left is exact and nothing has to wait.
  now += 1000;
  AccessTree t = tree();
  // The state alone over the pill; the time left, the progress and the cards where they are drawn.
  const std::pair<const char*, const char*> running[] = {
      {"status", "进行中"},
      {"goal", "当前目标：请选择倒计时时长  3小时倒计时"},
      {"mode", "当前模式：按小时"},
      {"time_left", "2小时 59分 59秒"},
      {"progress", "完成进度：0.01%"},
      {"card_plan", "总计划：3 小时计划"},
      {"card_start", "开始时间：2026-01-10 10:15:42"},
      {"card_end", "预计结束：2026-01-10 13:15:42"},
  };
  for (const auto& [key, name] : running) EXPECT_EQ(node(t, key).name, name) << key;
  // Regions that a run locks stay in the tree as disabled nodes, and the slider still tells its
  // value.
  EXPECT_FALSE(node(t, "tab_day").enabled);
  EXPECT_FALSE(node(t, "hour_slider").enabled);
  EXPECT_EQ(node(t, "hour_slider").role, AccessRole::Slider);
  EXPECT_EQ(node(t, "hour_slider").value, "3");
  EXPECT_TRUE(node(t, "pause").enabled);
  pauseCountdown();
  t = tree();
  EXPECT_EQ(node(t, "status").name, "已暂停");
  EXPECT_EQ(node(t, "time_left").name, "2小时 59分 59秒");
  // Over the settings page the figures are out of view: the state tells the time left.
  settingsOpen = true;
  t = tree();
  EXPECT_EQ(node(t, "status").name, "已暂停 · 剩余 02:59:59");
  EXPECT_FALSE(has(t, "time_left"));
  settingsOpen = false;
  resumeCountdown();
  // 2:59:59 was left when the run was paused, so three hours more pass its end by one second.
  now += 3 * kHourMs;
  timerTick();  // which ends the run
  t = tree();
  EXPECT_EQ(node(t, "status").name, "已结束");
  EXPECT_EQ(node(t, "time_left").name, "0秒");
}

// The expected places are written out as numbers. With the client as large as the canvas the scale
// is one and nothing is shifted, so they can be compared without any conversion.
TEST_F(AccessTreeTest, TheFiguresTextsAndCardsLieWhereTheyAreDrawn) {
  const struct {
    bool wide;
    const char* key;
    Rect r;  // canvas pixels, the client being the canvas's size
  } cases[] = {
      {false, "goal", {78, 165, 820, 194}},         {false, "mode", {920, 149, 1090, 184}},
      {false, "time_left", {58, 494, 1070, 606}},   {false, "progress", {61, 618, 1099, 655}},
      {false, "card_plan", {61, 672, 393, 747}},    {false, "card_start", {413, 672, 745, 747}},
      {false, "card_end", {765, 672, 1097, 747}},   {true, "goal", {85, 156, 1515, 193}},
      {true, "time_left", {95, 217, 1505, 447}},
  };
  for (const auto& c : cases) {
    // The view must match the canvas size taken below, or the nodes would come out scaled and
    // shifted.
    fullscreen = c.wide;
    const CanvasSize canvas = logicalSize(c.wide);
    EXPECT_EQ(node(tree(canvas.w, canvas.h), c.key).r, c.r) << c.key << " wide " << c.wide;
  }
  // The fullscreen view: the panel's texts between the header and the dock, and no mode pill.
  fullscreen = true;
  // Drawn at the default client size, which does not matter here because just the order of the
  // keys is compared.
  const std::vector<std::string> wide = keys(tree());
  const auto from = std::ranges::find(wide, "settings"), to = std::ranges::find(wide, "tab_day");
  // The range below is valid only if both keys exist and settings comes first, so the test stops
  // here if not.
  ASSERT_TRUE(from != wide.end() && to != wide.end() && from < to);
  EXPECT_EQ(std::vector<std::string>(from + 1, to),
            (std::vector<std::string>{"goal", "time_left", "progress", "card_plan", "card_start", "card_end"}));
}

TEST_F(AccessTreeTest, ButtonsDrawnAsSymbolsAreNamedForWhatTheyDo) {
  const struct {
    std::string_view tab;
    const char* key;
    const char* name;
  } cases[] = {
      {kModeHour, "hour_minus", "减少 1 小时"},
      {kModeHour, "hour_plus", "增加 1 小时"},
      {kModePrecise, "q1", "截止时间设为 1 小时后"},
      {kModePrecise, "q3", "截止时间设为 3 小时后"},
      {kModePrecise, "q6", "截止时间设为 6 小时后"},
      {kModePrecise, "q12", "截止时间设为 12 小时后"},
      {kModePrecise, "q24", "截止时间设为 24 小时后"},
      {kModePrecise, "qtom", "读取当前时间"},
  };
  for (const auto& c : cases) {
    // The tab decides which controls are drawn, so it is set before the tree is built for each
    // row.
    uiTab = modeText(c.tab);
    EXPECT_EQ(node(tree(), c.key).name, c.name) << c.key;
  }
}

TEST_F(AccessTreeTest, FocusEditorAndSwitches) {
  focusID = "settings";
  AccessTree t = tree();
  // focused is an index into nodes with -1 for none. Cast to size_t, -1 would be a huge index, so
  // the test must stop here first.
  ASSERT_GE(t.focused, 0);
  EXPECT_EQ(t.nodes[size_t(t.focused)].key, "settings");
  // A focus on a region that is disabled now is no focus of the tree.
  focusID = "start";
  EXPECT_EQ(tree().focused, -1);

  activeField = "day";
  // The handle given to coreAccessTree reaches the box of the field being edited; the same box had
  // window 0 while no field was active.
  EXPECT_EQ(node(tree(), "edit_day").window, kEditor) << "the inline editor stands for its box";
  activeField.clear();

  ASSERT_TRUE(pressRegion("settings")) << "the default action presses as a click does";
  EXPECT_TRUE(settingsOpen);
  EXPECT_EQ(focusID, "settings");
  EXPECT_FALSE(pressRegion("start")) << "disabled";
  st.MinimizeToTray = true;
  // Drawn anew because t still holds the frame from before the settings page was opened. The two
  // radio buttons show one switch, so exactly one of them is checked.
  t = tree();
  EXPECT_EQ(node(t, "set_mintray_yes").name, "最小化进入托盘：是");
  EXPECT_EQ(node(t, "set_mintray_yes").role, AccessRole::RadioButton);
  EXPECT_TRUE(node(t, "set_mintray_yes").checked);
  EXPECT_FALSE(node(t, "set_mintray_no").checked);
  EXPECT_EQ(node(t, "status").name, "尚未开始") << "the state is read over the settings page too";
}

}  // namespace
}  // namespace qv
