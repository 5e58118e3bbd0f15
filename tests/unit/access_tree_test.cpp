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

class AccessTreeTest : public UiTest {
 protected:
  static constexpr uintptr_t kEditor = 0x1234;

  // Draws the frame with its labels, as a paint does, and builds the tree for a client of w x h.
  AccessTree tree(int32_t w = normalW, int32_t h = normalH) {
    RecordingPainter dc;
    resetHits(hits);
    hitLabels.clear();
    Canvas c{dc, palette(st), hits, internText, {}, activeField, fullscreen, &hitLabels};
    drawFrame(c);
    return coreAccessTree(hits, hitLabels, w, h, kEditor);
  }
  static const AccessNode& node(const AccessTree& t, std::string_view key) {
    const auto at = std::ranges::find(t.nodes, key, &AccessNode::key);
    EXPECT_NE(at, t.nodes.end()) << "no node " << key;
    static const AccessNode none;
    return at == t.nodes.end() ? none : *at;
  }
  static std::vector<std::string> keys(const AccessTree& t) {
    std::vector<std::string> out;
    for (const AccessNode& n : t.nodes) out.push_back(n.key);
    return out;
  }
};

TEST_F(AccessTreeTest, EveryReachableRegionWithItsRoleNameAndStateInReadingOrder) {
  const AccessTree t = tree();
  // The state first, then the keyboard's order, with the regions it skips because they are disabled.
  std::vector<std::string> expected{"status"};
  for (const FocusStop& s : presentedOrder(hits)) expected.emplace_back(s.id);
  EXPECT_EQ(keys(t), expected);
  std::vector<std::string> reachable;
  for (const FocusStop& s : readingOrder(hits)) reachable.emplace_back(s.id);
  EXPECT_LT(reachable.size() + 1, expected.size()) << "disabled regions are presented too";
  EXPECT_EQ(std::ranges::find(expected, "hour_slider"), expected.end()) << "the day tab shows no hour track";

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
  };
  for (const auto& c : cases) {
    const AccessNode& n = node(t, c.key);
    EXPECT_EQ(n.role, c.role) << c.key;
    EXPECT_EQ(n.name, c.name) << c.key;
    EXPECT_EQ(n.enabled, c.enabled) << c.key;
    EXPECT_EQ(n.checked, c.checked) << c.key;
    EXPECT_EQ(n.window, 0u) << c.key;
  }
  EXPECT_EQ(node(t, "edit_day").value, "0");
  EXPECT_EQ(t.focused, -1);
}

TEST_F(AccessTreeTest, PlacesAreClientPixelsOfTheCanvasMappingInBothViews) {
  for (const bool wide : {false, true}) {
    fullscreen = wide;
    const CanvasSize canvas = logicalSize(wide);
    // Twice the canvas's width and its height: the canvas is scaled by one, centred across.
    const int32_t w = 2 * canvas.w, h = canvas.h;
    const AccessTree t = tree(w, h);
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
    EXPECT_EQ(node(t, "fullscreen").name, wide ? "退出全屏" : "全屏");
    EXPECT_EQ(node(t, "fullscreen").checked, wide);
  }
}

TEST_F(AccessTreeTest, TheStateFollowsTheRunAndStartedRegionsBecomeUnavailable) {
  uiTab = modeText(kModeHour);
  setHourLive(3, false);
  startCountdown();
  now += 1000;
  AccessTree t = tree();
  EXPECT_EQ(node(t, "status").name, "剩余 02:59:59");
  EXPECT_FALSE(node(t, "tab_day").enabled);
  EXPECT_FALSE(node(t, "hour_slider").enabled);
  EXPECT_EQ(node(t, "hour_slider").role, AccessRole::Slider);
  EXPECT_EQ(node(t, "hour_slider").value, "3");
  EXPECT_TRUE(node(t, "pause").enabled);
  pauseCountdown();
  EXPECT_EQ(node(tree(), "status").name, "已暂停 · 剩余 02:59:59");
  resumeCountdown();
  now += 3 * kHourMs;
  timerTick();  // which ends the run
  EXPECT_EQ(node(tree(), "status").name, "已结束");
}

TEST_F(AccessTreeTest, FocusEditorAndSwitches) {
  focusID = "settings";
  AccessTree t = tree();
  ASSERT_GE(t.focused, 0);
  EXPECT_EQ(t.nodes[size_t(t.focused)].key, "settings");
  // A focus on a region that is disabled now is no focus of the tree.
  focusID = "start";
  EXPECT_EQ(tree().focused, -1);

  activeField = "day";
  EXPECT_EQ(node(tree(), "edit_day").window, kEditor) << "the inline editor stands for its box";
  activeField.clear();

  ASSERT_TRUE(pressRegion("settings")) << "the default action presses as a click does";
  EXPECT_TRUE(settingsOpen);
  EXPECT_EQ(focusID, "settings");
  EXPECT_FALSE(pressRegion("start")) << "disabled";
  st.MinimizeToTray = true;
  t = tree();
  EXPECT_EQ(node(t, "set_mintray_yes").name, "最小化进入托盘：是");
  EXPECT_EQ(node(t, "set_mintray_yes").role, AccessRole::RadioButton);
  EXPECT_TRUE(node(t, "set_mintray_yes").checked);
  EXPECT_FALSE(node(t, "set_mintray_no").checked);
  EXPECT_EQ(node(t, "status").name, "尚未开始") << "the state is read over the settings page too";
}

}  // namespace
}  // namespace qv
