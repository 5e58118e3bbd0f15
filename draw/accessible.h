// What a screen reader is told about a drawn window: one node per region a pointer can press
// (and the few texts worth reading), built from the same regions hit testing uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/basics.h"

namespace qv {

// DropList and SpinButton stand for the native date and time pickers: a field that opens a
// calendar, and one whose parts step up and down.
enum class AccessRole : uint8_t {
  PushButton,
  PageTab,
  CheckBox,
  RadioButton,
  StaticText,
  EditableText,
  Slider,
  DropList,
  SpinButton
};

struct AccessNode {
  AccessRole role = AccessRole::PushButton;
  std::string name;  // UTF-8, as drawn; for an icon the word a sighted user reads into it
  Rect r;            // client pixels of the window
  bool enabled = true;
  bool checked = false;     // check boxes and radio buttons; a page tab shown, a push button held on
  uintptr_t window = 0;     // a native child window that holds the keyboard for this node (the tree
                            // still answers for it), 0 for a drawn one
  std::string value;        // what an input box or a slider holds, as drawn
  std::string key;          // the window's own name for the region (its hit id), to press it by
  friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

// A window's nodes in reading order, and which of them has the keyboard focus (-1: none).
struct AccessTree {
  std::vector<AccessNode> nodes;
  int32_t focused = -1;
  bool shown = true;  // the window shows; a hidden one's nodes are invisible and cannot be pressed
  // A monitor shows the window; off every screen (parked there) its nodes are off-screen and cannot
  // be focused or pressed.
  bool onScreen = true;
  friend bool operator==(const AccessTree&, const AccessTree&) = default;
};

// ---- What MSAA is told (the numbers of its ROLE_SYSTEM_* and STATE_SYSTEM_* constants) ----

inline constexpr uint32_t kMsaaRoleClient = 0x0A;
uint32_t msaaRole(AccessRole role);
// The state bits of node i: unavailable when disabled, otherwise focusable and focused on the
// focus; checked, selected or pressed by role; read-only for texts; invisible while the window is
// hidden and off-screen while no monitor shows it, and then neither focusable nor focused.
uint32_t msaaState(const AccessTree& tree, size_t i);
// Whether a reader's default action presses node i: an enabled button, tab, switch, input box or
// track of a window that shows on a monitor; a text and a picker have none.
bool msaaPressable(const AccessTree& tree, size_t i);

// The events that tell a listening screen reader what changed.
enum class AccessEventKind : uint8_t { Reorder, Focus, NameChange, StateChange, LocationChange, ValueChange };
struct AccessEvent {
  AccessEventKind kind;
  int32_t node;  // index into the tree; -1 for the window's client object itself
  friend bool operator==(const AccessEvent&, const AccessEvent&) = default;
};

// Keeps the tree a screen reader was last told of and says what to announce of a newer one.
// A node whose name changes is announced at most once a second; a change held back is announced
// by a later call, so it is made again while the names keep moving (the window's timer).
class AccessAnnouncer {
 public:
  static constexpr int64_t kNameIntervalMs = 1000;
  std::vector<AccessEvent> update(const AccessTree& now, int64_t nowMs);

 private:
  AccessTree told_;
  std::vector<int64_t> namedAt_;  // per node, when its name change was last announced
  bool started_ = false;
};

// A window's buttons and the keys its nodes carry for them, one table read both ways: the key a
// button is pressed by, and the button a reader's press names (`none` for a key of no button).
template <class Button, size_t N>
constexpr std::string_view keyOfButton(const std::pair<Button, std::string_view> (&table)[N], Button b) {
  for (const auto& [button, key] : table)
    if (button == b) return key;
  return {};
}

template <class Button, size_t N>
constexpr Button buttonOfKey(const std::pair<Button, std::string_view> (&table)[N], std::string_view key, Button none) {
  for (const auto& [button, k] : table)
    if (k == key) return button;
  return none;
}

}  // namespace qv
