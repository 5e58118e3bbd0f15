/*
 * Builds a menu, waits for the choice and destroys the menu before returning.
 */
#include "common/popup_menu_win32.h"

#include "common/wide_win32.h"

namespace qv {

UINT_PTR choosePopupMenu(HWND owner, POINT at, std::span<const MenuItem> items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  for (const MenuItem& item : items)
    AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), item.id, u16(item.text).c_str());
  SetForegroundWindow(owner);
  const UINT_PTR chosen =
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  // Makes the owner's message loop turn once more; without it the next menu may close as soon as
  // it opens.
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen;
}

}  // namespace qv
