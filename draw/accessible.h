// What a screen reader is told about a drawn window: one node per region a pointer can press
// (and the few texts worth reading), built from the same regions hit testing uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/basics.h"

namespace qv {

enum class AccessRole : uint8_t { PushButton, PageTab, CheckBox, RadioButton, StaticText };

struct AccessNode {
  AccessRole role = AccessRole::PushButton;
  std::string name;  // UTF-8, as drawn; for an icon the word a sighted user reads into it
  Rect r;            // client pixels of the window
  bool enabled = true;
  bool checked = false;     // check boxes and radio buttons
  uintptr_t window = 0;     // a native child window that stands for this node, 0 for a drawn one
  friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

// A window's nodes in reading order, and which of them has the keyboard focus (-1: none).
struct AccessTree {
  std::vector<AccessNode> nodes;
  int32_t focused = -1;
  friend bool operator==(const AccessTree&, const AccessTree&) = default;
};

}  // namespace qv
