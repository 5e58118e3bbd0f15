// Screen readers on a drawn window, through MSAA. The window owns one AccessibleWindow, made with
// a function building its current AccessTree and one pressing a node as a click does. Its window
// procedure hands WM_GETOBJECT to answer(), calls announce() whenever the tree may have changed
// (a frame, a focus move, its timer) and gone() in WM_DESTROY. Nothing is announced, and nothing
// costs, before a client asked for the window's object once. Needs COM on the window's thread.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <memory>
#include <optional>

#include "draw/accessible.h"

namespace qv {

// IID_IAccessible by value: in a static link the import library's copy reads as garbage.
inline constexpr IID kIidAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// A VT_I4 variant: a child id, a role or a state.
VARIANT longVariant(LONG v);

struct AccessLink;

class AccessibleWindow {
 public:
  using TreeFn = std::function<AccessTree()>;
  // Runs inside the client's call: it must not wait on anything. False when the node cannot be
  // pressed now.
  using PressFn = std::function<bool(const AccessNode&)>;

  AccessibleWindow(TreeFn tree, PressFn press);
  ~AccessibleWindow();
  AccessibleWindow(const AccessibleWindow&) = delete;
  AccessibleWindow& operator=(const AccessibleWindow&) = delete;

  // The answer to WM_GETOBJECT for the client area of `w`: an IAccessible whose children are the
  // tree's nodes (child ids from 1 in the tree's order). Nothing for any other object, which
  // DefWindowProc answers. 0 (no object) while the accessibility libraries cannot be loaded from
  // the system folder: the reader is refused and the program goes on.
  std::optional<LRESULT> answer(HWND w, WPARAM wp, LPARAM lp);
  // The answer to WM_GETOBJECT for the client area of `child`, a native child window that stands
  // for a node of the tree: that node, answered from the tree as the window's own children are.
  std::optional<LRESULT> answerChild(HWND child, WPARAM wp, LPARAM lp);
  // Raises the WinEvents for what changed since the client was last told (AccessAnnouncer).
  void announce();
  // Raises the focus event for what has the keyboard now: the window's focused node, or the
  // native child that holds it; for a focus that moved without changing the tree.
  void announceFocus();
  // The window is going: objects a client still holds answer RPC_E_DISCONNECTED from now on. A
  // window made later may be served again.
  void gone();

 private:
  // Marks the window asked for (its tree is then what the reader knows) and hands out an object
  // for its client area, or for the native child `standsFor`.
  LRESULT serve(WPARAM wp, HWND standsFor);

  std::shared_ptr<AccessLink> link_;
  bool asked_ = false;
  bool librariesLoaded_ = false;
  AccessAnnouncer announcer_;
};

}  // namespace qv
