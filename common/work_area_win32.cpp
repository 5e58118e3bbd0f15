/*
 * Finds the monitor for a window or rectangle and places windows by its work area. The two
 * rectangle queries fall back to the primary screen's size when the monitor cannot be read.
 */
#include "common/work_area_win32.h"

#include <algorithm>

namespace qv {

void moveIntoWorkArea(HWND w) {
  RECT r{};
  if (!GetWindowRect(w, &r) || MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const RECT& work = mi.rcWork;
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  // A window larger than the work area starts at its left edge; 800 wide in 1920 starts 560 in.
  const LONG x = work.left + std::max<LONG>(0, (work.right - work.left - width) / 2);
  const LONG y = work.top + std::max<LONG>(0, (work.bottom - work.top - height) / 2);
  SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT monitorRectOf(HWND w) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcMonitor;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT workAreaNear(const RECT& r) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void bringForward(HWND w) {
  // Restored before the move, because a minimized window's rectangle lies off-screen and would
  // pass for a lost one.
  ShowWindow(w, IsIconic(w) ? SW_RESTORE : SW_SHOW);
  moveIntoWorkArea(w);
  SetForegroundWindow(w);
}

}  // namespace qv
