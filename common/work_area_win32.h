// Bringing back a window that no monitor shows.
#pragma once

#include <windows.h>

namespace qv {

// Moves a window that lies outside every monitor (parked off-screen by a host that ended, or
// left on a monitor that was removed) to the centre of the nearest work area; a window that any
// monitor shows stays where it is.
void moveIntoWorkArea(HWND w);

// The whole rectangle of the monitor a window is on (the nearest one), taskbar included.
RECT monitorRectOf(HWND w);
// The work area of the monitor nearest to a screen rectangle.
RECT workAreaNear(const RECT& r);

// Shows a hidden or minimized window, brings it into a work area when no monitor shows it, and
// makes it the foreground window: what starting the program again does to a running one.
void bringForward(HWND w);

}  // namespace qv
