// What MSAA is told of a drawn window's nodes, and which events announce a change of them.
#include <gtest/gtest.h>

#include <string>

#include "draw/accessible.h"

namespace qv {
namespace {

// The state bits as MSAA defines them, written out here so that the expected values do not depend
// on the code under test. Each is a single bit and a state is their union: kFocusable | kChecked
// is 0x100010.
constexpr uint32_t kUnavailable = 0x1, kSelected = 0x2, kFocused = 0x4, kPressed = 0x8, kChecked = 0x10,
                   kReadOnly = 0x40, kInvisible = 0x8000, kOffscreen = 0x10000, kFocusable = 0x100000,
                   kSelectable = 0x200000;

// Sets the role and the texts; the other fields keep their defaults, among them enabled, which the
// tests below change where they need to.
AccessNode nodeOf(AccessRole role, std::string key = {}, std::string name = {}) {
  AccessNode n;
  n.role = role;
  n.key = std::move(key);
  n.name = std::move(name);
  return n;
}

TEST(Msaa, RolesStatesAndPressesOfNodes) {
  using R = AccessRole;
  // The checked flag becomes a different bit for each kind of role: pressed for a push button,
  // selected for a tab, checked for a check box or radio button. A disabled node loses both focus
  // bits even when the tree names it as focused, as the third row shows. Sliders, drop lists and
  // spin buttons can take the focus when enabled but are not pressable.
  const struct {
    R role;
    bool enabled, checked, focused, shown;
    uint32_t msaaRole, state;
    bool pressable;
  } cases[] = {
      {R::PushButton, true, false, false, true, 0x2B, kFocusable, true},
      {R::PushButton, true, true, true, true, 0x2B, kFocusable | kFocused | kPressed, true},
      {R::PushButton, false, false, true, true, 0x2B, kUnavailable, false},
      {R::PageTab, true, true, false, true, 0x25, kFocusable | kSelectable | kSelected, true},
      {R::PageTab, false, false, false, true, 0x25, kUnavailable | kSelectable, false},
      {R::CheckBox, true, true, false, true, 0x2C, kFocusable | kChecked, true},
      {R::RadioButton, true, true, false, true, 0x2D, kFocusable | kChecked, true},
      {R::RadioButton, true, false, false, true, 0x2D, kFocusable, true},
      {R::StaticText, true, false, false, true, 0x29, kReadOnly, false},
      {R::EditableText, true, false, true, true, 0x2A, kFocusable | kFocused, true},
      {R::Slider, false, false, false, true, 0x33, kUnavailable, false},
      {R::DropList, true, false, true, true, 0x2F, kFocusable | kFocused, false},
      {R::SpinButton, true, false, false, true, 0x34, kFocusable, false},
      // A hidden window's nodes: invisible, out of the keyboard's reach and not pressed.
      {R::PushButton, true, false, true, false, 0x2B, kInvisible, false},
      {R::PushButton, false, false, false, false, 0x2B, kUnavailable | kInvisible, false},
      {R::StaticText, true, false, false, false, 0x29, kReadOnly | kInvisible, false},
  };
  for (const auto& c : cases) {
    AccessNode node = nodeOf(c.role);
    node.enabled = c.enabled;
    node.checked = c.checked;
    // The node second in its tree, behind another that is never focused.
    const AccessTree tree{{AccessNode{}, node}, c.focused ? 1 : -1, c.shown};
    EXPECT_EQ(msaaRole(c.role), c.msaaRole) << int(c.role);
    EXPECT_EQ(msaaState(tree, 1), c.state) << int(c.role) << " checked " << c.checked << " shown " << c.shown;
    EXPECT_EQ(msaaPressable(tree, 1), c.pressable) << int(c.role) << " shown " << c.shown;
    // The blank node in front must not pick up the focus or the state meant for its neighbour; it
    // would if the index were ignored.
    EXPECT_EQ(msaaState(tree, 0), c.shown ? kFocusable : kInvisible) << "the other node";
  }
}

// A window off every screen (the core window parked while the widget stands in for it) is out of
// reach: its nodes read as off-screen, take no focus and no press, whatever they are.
TEST(Msaa, AWindowNoMonitorShowsHasItsNodesOffScreenAndUnpressed) {
  using R = AccessRole;
  // Being disabled or read-only is still told next to the off-screen bit; what goes is the
  // focusable bit.
  const struct {
    R role;
    bool enabled;
    uint32_t state;
  } cases[] = {
      {R::PushButton, true, kOffscreen},
      {R::PushButton, false, kUnavailable | kOffscreen},
      {R::EditableText, true, kOffscreen},
      {R::StaticText, true, kReadOnly | kOffscreen},
  };
  for (const auto& c : cases) {
    AccessNode node = nodeOf(c.role);
    node.enabled = c.enabled;
    // The tree does name node 0 as focused, so the expected states also prove that the focused bit
    // is left out for an off-screen window.
    AccessTree tree{{node}, 0, true};
    // A flag apart from shown: the window counts as shown, and its nodes must not read as
    // invisible.
    tree.onScreen = false;
    EXPECT_EQ(msaaState(tree, 0), c.state) << int(c.role);
    EXPECT_FALSE(msaaPressable(tree, 0)) << int(c.role);
  }
}

// One announcer lives through a test and compares each tree with what it was given before. The
// tests change the tree, pass it in with a time in milliseconds and compare the events returned.
class Announcer : public ::testing::Test {
 protected:
  // Events name a node by its index, so the order matters: 0 is the status text, 1 the button, 2
  // the edit box. Nothing has the focus at first.
  AccessTree tree{{nodeOf(AccessRole::StaticText, "status", "剩余 00:00:10"),
                   nodeOf(AccessRole::PushButton, "start", "开始"),
                   nodeOf(AccessRole::EditableText, "edit_day", "天数")},
                  -1};
  AccessAnnouncer announcer;
  using E = AccessEvent;
  using K = AccessEventKind;
};

TEST_F(Announcer, TheFirstTreeIsWhatAReaderFetchedAndSingleChangesAreAnnounced) {
  // The first tree is only the base for later comparisons, so it yields no events.
  EXPECT_TRUE(announcer.update(tree, 0).empty());
  EXPECT_TRUE(announcer.update(tree, 100).empty()) << "nothing changed";
  tree.nodes[1].enabled = false;
  tree.nodes[1].r = {5, 5, 15, 15};
  tree.nodes[2].value = "4";
  tree.focused = 2;
  // The list is compared in order: the changes node by node, then the focus last.
  EXPECT_EQ(announcer.update(tree, 200),
            (std::vector<E>{{K::StateChange, 1}, {K::LocationChange, 1}, {K::ValueChange, 2}, {K::Focus, 2}}));
  // The button is still disabled from the step before, which is no news; the new checked flag
  // alone gives the event.
  tree.nodes[1].checked = true;
  tree.focused = -1;
  EXPECT_EQ(announcer.update(tree, 300), (std::vector<E>{{K::StateChange, 1}})) << "no focus event for none";
}

TEST_F(Announcer, ANameChangeIsAnnouncedAtMostOnceASecondAndNeverLost) {
  announcer.update(tree, 0);
  // After the change told at 800 the next may go out at 1800, so 1600 and 1700 stay silent and
  // 1800 speaks though the name has not changed since 1600. The name is compared with the one last
  // told, not the one last seen: at 2900 a second has passed, yet nothing is due.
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
  // Takes a copy, so each case can build on the one before. The same announcer is used throughout,
  // so each tree is compared with the one passed just before it.
  const auto reordered = [&](AccessTree t) { return announcer.update(t, 100); };
  AccessTree fewer = tree;
  fewer.nodes.pop_back();
  // The focus moves from none to node 1, so a focus event follows the reorder.
  fewer.focused = 1;
  EXPECT_EQ(reordered(fewer), (std::vector<E>{{K::Reorder, -1}, {K::Focus, 1}}));
  AccessTree otherKey = fewer;
  otherKey.nodes[1].key = "pause";
  // The name changes along with the key, yet no name event is expected: the reorder covers all
  // that differs in the nodes.
  otherKey.nodes[1].name = "暂停";
  EXPECT_EQ(reordered(otherKey), (std::vector<E>{{K::Reorder, -1}}));
  AccessTree otherWindow = otherKey;
  // A different window behind the same key and name also counts as another set of nodes.
  otherWindow.nodes[1].window = 42;
  EXPECT_EQ(reordered(otherWindow), (std::vector<E>{{K::Reorder, -1}}));
  // The same tree again is silent, so a reorder makes the new set the base for comparison.
  EXPECT_TRUE(reordered(otherWindow).empty());
}

}  // namespace
}  // namespace qv
