// What every host window with buttons does the same way: holding the mouse for a press, a key held
// down, a screen reader's press, and giving the keyboard back before the window hides.
// The widget, the finish card and the date planner each use these rather than a copy of their own.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace qv::host {

// [SECTION] The mouse

// A press on a button holds the mouse until the release, wherever the pointer goes meanwhile.
void holdMouse(HWND w);
// The release: the mouse goes back, when this window still holds it.
void letMouseGo(HWND w);
// For WM_CAPTURECHANGED with the window that gains the mouse: true when a press or drag in `w`
// has lost the mouse to another window. A window manager that activates the pressed window only
// after the press takes the mouse away with no window gaining it; then `w` captures the mouse
// again here, and the press goes on (false).
bool recaptureOrLose(HWND w, LPARAM gainer);

// [SECTION] Keys

// Whether a WM_KEYDOWN acts: a key held down moves the focus on with every repeat, but presses
// (`presses`) only once, as a click does.
bool keyActs(LPARAM flags, bool presses);

// [SECTION] A screen reader's press

// A reader presses a button from inside its call into the window; the press is posted as `msg`
// with the button in its first parameter and carried out from the window's own loop. A button
// drawn unavailable is not pressed (false).
bool postReaderPress(HWND w, UINT msg, WPARAM button, bool enabled = true);
// On the posted message: whether to carry the press out. A window hidden since (the user closed
// it, the countdown moved on) no longer offers the button the reader pressed.
bool readerPressStands(HWND w);

// [SECTION] The keyboard

// Gives the keyboard to `to` when one of `windows` has it, and only then hides them: hidden first,
// the active window would fall to whichever window the system picks.
void handBackThenHide(std::initializer_list<HWND> windows, HWND to);

}  // namespace qv::host
