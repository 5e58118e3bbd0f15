// The finish overlay (a dark veil with a card over the core window, the widget or the monitor)
// and the reset hint above the core's reset button, as windows.
#pragma once

#include <windows.h>

#include "host/ui/host_ui_win32.h"

namespace qv::host {

// Hides the hint, makes the veil and the card if needed, places and shows them.
void showFinish(HostUi& ui);
// Gives the card the keyboard (the foreground and the focus); nothing while it is not shown.
void focusFinish(HostUi& ui);
// Hides both windows (endFinish does the rest of a dismissal).
void hideFinish(HostUi& ui);
// Moves both over what they cover, only when that has moved.
void positionFinish(HostUi& ui);
// The system's notification sound, played without waiting for it, at the system sounds' volume;
// silent (no default beep) when the user gave it no sound.
void playFinishSound();
// Flashes the core window's taskbar button until it is activated, unless it is in front.
void flashCoreButton(HWND core);
void stopFlashingCoreButton(HWND core);

// Makes the hint window when it is wanted and not yet shown; positionResetHint shows it.
void showResetHintIfNeeded(HostUi& ui);
// Over the core's reset button (above the widget in compact mode); stays put while the button
// cannot be found.
void positionResetHint(HostUi& ui);
void hideResetHint(HostUi& ui);

LRESULT finishVeilProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT finishCardProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT resetHintProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace qv::host
