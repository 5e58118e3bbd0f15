// Bringing back a window that no monitor shows.
#pragma once

#include <windows.h>

namespace qv {

// Moves a window that lies outside every monitor (parked off-screen by a host that ended, or
// left on a monitor that was removed) to the centre of the nearest work area; a window that any
// monitor shows stays where it is.
void moveIntoWorkArea(HWND w);

}  // namespace qv
