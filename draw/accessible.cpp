/*
 * Turns an AccessTree into the role and state numbers of MSAA, and works out which events lead
 * from one tree to the next. The role, state and pressable functions keep nothing and judge only
 * the tree passed in. The announcer does keep state: update compares the new tree with its stored
 * copy, then brings that copy up to date, so its result depends on the calls before it.
 */
#include "draw/accessible.h"

#include <limits>

namespace qv {
namespace {

constexpr uint32_t kRolePageTab = 0x25, kRoleStaticText = 0x29, kRoleText = 0x2A, kRolePushButton = 0x2B;
constexpr uint32_t kRoleCheckButton = 0x2C, kRoleRadioButton = 0x2D, kRoleDropList = 0x2F, kRoleSlider = 0x33,
                   kRoleSpinButton = 0x34;
constexpr uint32_t kStateUnavailable = 0x1, kStateSelected = 0x2, kStateFocused = 0x4, kStatePressed = 0x8;
constexpr uint32_t kStateChecked = 0x10, kStateReadOnly = 0x40, kStateInvisible = 0x8000, kStateFocusable = 0x100000,
                   kStateSelectable = 0x200000, kStateOffscreen = 0x10000;

// Nodes that stand for other regions, or for a region of another role, make another tree: a
// reader has to read it again rather than follow single changes.
bool sameShape(const AccessTree& a, const AccessTree& b) {
  if (a.nodes.size() != b.nodes.size()) return false;
  for (size_t i = 0; i < a.nodes.size(); ++i) {
    const AccessNode &x = a.nodes[i], &y = b.nodes[i];
    // Names, values, rectangles and flags are left out because update reports those node by node;
    // equal shape is what lets it pair nodes by index.
    if (x.role != y.role || x.key != y.key || x.window != y.window) return false;
  }
  return true;
}

}  // namespace

uint32_t msaaRole(AccessRole role) {
  switch (role) {
    case AccessRole::PushButton: return kRolePushButton;
    case AccessRole::PageTab: return kRolePageTab;
    case AccessRole::CheckBox: return kRoleCheckButton;
    case AccessRole::RadioButton: return kRoleRadioButton;
    case AccessRole::StaticText: return kRoleStaticText;
    case AccessRole::EditableText: return kRoleText;
    case AccessRole::Slider: return kRoleSlider;
    case AccessRole::DropList: return kRoleDropList;
    case AccessRole::SpinButton: return kRoleSpinButton;
  }
  return kRolePushButton;
}

// Needs a valid i. A focused, checked and enabled check box gives 0x100000 | 0x4 | 0x10 = 0x100014
// in a window on show, but 0x8010 in a hidden one.
uint32_t msaaState(const AccessTree& tree, size_t i) {
  const AccessNode& n = tree.nodes[i];
  uint32_t state = 0;
  if (n.role == AccessRole::StaticText) state |= kStateReadOnly;
  if (!n.enabled) state |= kStateUnavailable;
  if (!tree.shown) state |= kStateInvisible;
  if (!tree.onScreen) state |= kStateOffscreen;
  // A text is only read; everything else takes the keyboard focus while usable and in view.
  const bool usable = n.enabled && tree.shown && tree.onScreen;
  if (usable && n.role != AccessRole::StaticText) state |= kStateFocusable;
  if (usable && tree.focused == int32_t(i)) state |= kStateFocused;
  if (n.role == AccessRole::PageTab) state |= kStateSelectable;
  if (n.checked) {
    switch (n.role) {
      case AccessRole::CheckBox:
      case AccessRole::RadioButton: state |= kStateChecked; break;
      case AccessRole::PageTab: state |= kStateSelected; break;
      case AccessRole::PushButton: state |= kStatePressed; break;
      case AccessRole::StaticText:
      case AccessRole::EditableText:
      case AccessRole::Slider:
      case AccessRole::DropList:
      case AccessRole::SpinButton: break;
    }
  }
  return state;
}

bool msaaPressable(const AccessTree& tree, size_t i) {
  const AccessNode& n = tree.nodes[i];
  switch (n.role) {
    case AccessRole::StaticText:
    case AccessRole::DropList:
    case AccessRole::SpinButton: return false;
    default: return n.enabled && tree.shown && tree.onScreen;
  }
}

std::vector<AccessEvent> AccessAnnouncer::update(const AccessTree& now, int64_t nowMs) {
  std::vector<AccessEvent> events;
  // The first tree a reader fetched is what it knows.
  if (!started_ || !sameShape(told_, now)) {
    if (started_) events.push_back({AccessEventKind::Reorder, -1});
    if (started_ && now.focused != told_.focused && now.focused >= 0)
      events.push_back({AccessEventKind::Focus, now.focused});
    // Other differences get no event of their own here, since Reorder has the reader fetch
    // everything again.
    told_ = now;
    // The minimum marks a name not announced yet, so its next change goes out without waiting.
    namedAt_.assign(now.nodes.size(), std::numeric_limits<int64_t>::min());
    started_ = true;
    return events;
  }
  for (size_t i = 0; i < now.nodes.size(); ++i) {
    AccessNode& was = told_.nodes[i];
    const AccessNode& is = now.nodes[i];
    const auto node = int32_t(i);
    // The minimum is tested first because subtracting it would overflow. After an announcement at
    // 5000, a change seen at 5400 waits for the first call from 6000 on, and is dropped if the old
    // name is back by then.
    if (was.name != is.name &&
        (namedAt_[i] == std::numeric_limits<int64_t>::min() || nowMs - namedAt_[i] >= kNameIntervalMs)) {
      events.push_back({AccessEventKind::NameChange, node});
      was.name = is.name;
      namedAt_[i] = nowMs;
    }
    if (was.enabled != is.enabled || was.checked != is.checked)
      events.push_back({AccessEventKind::StateChange, node});
    if (was.r != is.r) events.push_back({AccessEventKind::LocationChange, node});
    if (was.value != is.value) events.push_back({AccessEventKind::ValueChange, node});
    // The name stays as last told until its change is announced.
    std::string told = std::move(was.name);
    // This overwrites the name too, hence the moves around it: storing the new name would make a
    // held-back change look already told.
    was = is;
    was.name = std::move(told);
  }
  // The loop copies nodes only, so the focus is stored here. Losing it sends nothing but is
  // remembered, so a return to the same node is announced.
  if (now.focused != told_.focused) {
    if (now.focused >= 0) events.push_back({AccessEventKind::Focus, now.focused});
    told_.focused = now.focused;
  }
  return events;
}

}  // namespace qv
