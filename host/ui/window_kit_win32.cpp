/*
 * Small input and focus helpers that keep no state of their own: each asks Windows for the
 * capture, key or foreground at the moment of the call.
 */
#include "host/ui/window_kit_win32.h"

#include <algorithm>

namespace qv::host {

void holdMouse(HWND w) { SetCapture(w); }

void letMouseGo(HWND w) {
  if (GetCapture() == w) ReleaseCapture();
}

bool recaptureOrLose(HWND w, LPARAM gainer) {
  const HWND to = reinterpret_cast<HWND>(gainer);
  if (to == w) return false;
  // The button must still be down: after an ordinary release nobody gains the mouse either, and
  // that must not capture it again.
  if (!to && GetActiveWindow() == w && (GetKeyState(VK_LBUTTON) & 0x8000)) {
    SetCapture(w);
    return false;
  }
  return true;
}

bool keyActs(LPARAM flags, bool presses) {
  constexpr LPARAM kRepeat = LPARAM(1) << 30;  // the key was down already
  // Enter with bit 30 set gives false; Tab, passed with presses false, gives true.
  return !(presses && (flags & kRepeat));
}

bool postReaderPress(HWND w, UINT msg, WPARAM button, bool enabled) {
  return enabled && PostMessageW(w, msg, button, 0);
}

bool readerPressStands(HWND w) { return IsWindowVisible(w); }

void handBackThenHide(std::initializer_list<HWND> windows, HWND to) {
  const HWND front = GetForegroundWindow();
  if (front && std::ranges::find(windows, front) != windows.end()) SetForegroundWindow(to);
  for (HWND w : windows)
    if (w) ShowWindow(w, SW_HIDE);
}

}  // namespace qv::host
