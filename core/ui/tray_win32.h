// The notification-area icon of the main window: it carries the reminder and end balloons
// and brings a hidden window back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "core/ui/glance.h"

namespace qv {

// The icon's callback message to the main window.
inline constexpr UINT kTrayMessage = WM_APP + 1;

// Adds the icon (tooltip "Quorvell"); also after Explorer restarts.
void addTrayIcon(HWND hwnd, HICON icon);
void removeTrayIcon(HWND hwnd);
// Changes the icon or its tooltip (cut to what the notification area holds).
void setTrayIcon(HWND hwnd, HICON icon);
void setTrayTip(HWND hwnd, std::string_view text);

// The progress dial (ringIcon) as an icon of size × size pixels; the caller destroys it.
HICON makeRingIcon(int32_t size, double fraction, uint32_t accent, uint32_t face);

// A balloon on the icon; titles beyond 63 and texts beyond 255 UTF-16 units are cut.
void trayBalloon(HWND hwnd, std::string_view title, std::string_view text);

// What a callback message asks for (see trayRequest): the window shown, or a choice of the menu,
// which opens at the shell's anchor. `finishShown` adds the snooze choices (trayMenu).
TrayMenuItem trayEvent(HWND hwnd, WPARAM wParam, LPARAM lParam, bool finishShown);

}  // namespace qv
