// What MSAA is told of a drawn window's nodes, and which events announce a change of them.
#include <gtest/gtest.h>

#include <string>

#include "draw/accessible.h"

namespace qv {
namespace {

constexpr uint32_t kUnavailable = 0x1, kSelected = 0x2, kFocused = 0x4, kPressed = 0x8, kChecked = 0x10,
                   kReadOnly = 0x40, kFocusable = 0x100000, kSelectable = 0x200000;

AccessNode nodeOf(AccessRole role, std::string key = {}, std::string name = {}) {
  AccessNode n;
  n.role = role;
  n.key = std::move(key);
  n.name = std::move(name);
  return n;
}

TEST(Msaa, RolesAndStatesOfNodes) {
  using R = AccessRole;
  const struct {
    R role;
    bool enabled, checked, focused;
    uint32_t msaaRole, state;
  } cases[] = {
      {R::PushButton, true, false, false, 0x2B, kFocusable},
      {R::PushButton, true, true, true, 0x2B, kFocusable | kFocused | kPressed},
      {R::PushButton, false, false, true, 0x2B, kUnavailable},
      {R::PageTab, true, true, false, 0x25, kFocusable | kSelectable | kSelected},
      {R::PageTab, false, false, false, 0x25, kUnavailable | kSelectable},
      {R::CheckBox, true, true, false, 0x2C, kFocusable | kChecked},
      {R::RadioButton, true, true, false, 0x2D, kFocusable | kChecked},
      {R::RadioButton, true, false, false, 0x2D, kFocusable},
      {R::StaticText, true, false, false, 0x29, kReadOnly},
      {R::EditableText, true, false, true, 0x2A, kFocusable | kFocused},
      {R::Slider, false, false, false, 0x33, kUnavailable},
  };
  for (const auto& c : cases) {
    AccessNode node = nodeOf(c.role);
    node.enabled = c.enabled;
    node.checked = c.checked;
    // The node second in its tree, behind another that is never focused.
    const AccessTree tree{{AccessNode{}, node}, c.focused ? 1 : -1};
    EXPECT_EQ(msaaRole(c.role), c.msaaRole) << int(c.role);
    EXPECT_EQ(msaaState(tree, 1), c.state) << int(c.role) << " checked " << c.checked;
    EXPECT_EQ(msaaState(tree, 0), kFocusable) << "the other node";
  }
}

class Announcer : public ::testing::Test {
 protected:
  AccessTree tree{{nodeOf(AccessRole::StaticText, "status", "剩余 00:00:10"),
                   nodeOf(AccessRole::PushButton, "start", "开始"),
                   nodeOf(AccessRole::EditableText, "edit_day", "天数")},
                  -1};
  AccessAnnouncer announcer;
  using E = AccessEvent;
  using K = AccessEventKind;
};

TEST_F(Announcer, TheFirstTreeIsWhatAReaderFetchedAndSingleChangesAreAnnounced) {
  EXPECT_TRUE(announcer.update(tree, 0).empty());
  EXPECT_TRUE(announcer.update(tree, 100).empty()) << "nothing changed";
  tree.nodes[1].enabled = false;
  tree.nodes[1].r = {5, 5, 15, 15};
  tree.nodes[2].value = "4";
  tree.focused = 2;
  EXPECT_EQ(announcer.update(tree, 200),
            (std::vector<E>{{K::StateChange, 1}, {K::LocationChange, 1}, {K::ValueChange, 2}, {K::Focus, 2}}));
  tree.nodes[1].checked = true;
  tree.focused = -1;
  EXPECT_EQ(announcer.update(tree, 300), (std::vector<E>{{K::StateChange, 1}})) << "no focus event for none";
}

TEST_F(Announcer, ANameChangeIsAnnouncedAtMostOnceASecondAndNeverLost) {
  announcer.update(tree, 0);
  const struct {
    int64_t at;
    const char* name;
    bool announced;
  } steps[] = {
      {800, "剩余 00:00:09", true},   // the first change goes out at once
      {1600, "剩余 00:00:08", false},  // 800 ms later: held back
      {1700, "剩余 00:00:08", false},
      {1800, "剩余 00:00:08", true},  // a second after the last one
      {2500, "剩余 00:00:07", false},
      {2600, "剩余 00:00:08", false},  // back to what the reader was told: nothing to say
      {2900, "剩余 00:00:08", false},
  };
  for (const auto& s : steps) {
    tree.nodes[0].name = s.name;
    const std::vector<E> events = announcer.update(tree, s.at);
    const std::vector<E> expected = s.announced ? std::vector<E>{{K::NameChange, 0}} : std::vector<E>{};
    EXPECT_EQ(events, expected) << s.at;
  }
}

TEST_F(Announcer, AnotherSetOfNodesIsOneReorder) {
  announcer.update(tree, 0);
  const auto reordered = [&](AccessTree t) { return announcer.update(t, 100); };
  AccessTree fewer = tree;
  fewer.nodes.pop_back();
  fewer.focused = 1;
  EXPECT_EQ(reordered(fewer), (std::vector<E>{{K::Reorder, -1}, {K::Focus, 1}}));
  AccessTree otherKey = fewer;
  otherKey.nodes[1].key = "pause";
  otherKey.nodes[1].name = "暂停";
  EXPECT_EQ(reordered(otherKey), (std::vector<E>{{K::Reorder, -1}}));
  AccessTree otherWindow = otherKey;
  otherWindow.nodes[1].window = 42;
  EXPECT_EQ(reordered(otherWindow), (std::vector<E>{{K::Reorder, -1}}));
  EXPECT_TRUE(reordered(otherWindow).empty());
}

}  // namespace
}  // namespace qv
