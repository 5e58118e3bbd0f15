// A popup menu that returns the item chosen, for the core's notification icon and the host's
// widget alike.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

namespace qv {

struct MenuItem {
  UINT_PTR id;  // not 0, which means nothing was chosen
  std::string_view text;
  bool checked = false;
};

// Shows the items at a screen point for `owner` and returns the chosen item's id, or 0 when the
// menu was closed without a choice. The owner is brought to the foreground first: without it the
// menu would not close when the user clicks elsewhere.
UINT_PTR choosePopupMenu(HWND owner, POINT at, std::span<const MenuItem> items);

}  // namespace qv
