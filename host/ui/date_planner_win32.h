// The date planner window: two date-and-time picker controls and two buttons over the core
// window, applying the chosen instant as the core's precise deadline.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/error.h"
#include "draw/accessible.h"
#include "host/ui/host_ui_win32.h"

namespace qv::host {

// Builds the window, its controls and their font once; later calls return true at once. The
// pickers start at the last applied deadline while it is ahead, else at the next 18:00.
bool createDatePlanner(HostUi& ui);
// Centred over the core window; nothing in compact mode or when the window cannot be made.
void showDatePlanner(HostUi& ui);
void hideDatePlanner(HostUi& ui);
// Destroys the window with its controls and deletes their font.
void destroyDatePlanner(HostUi& ui);

// The instant of the date picker's date and the time picker's time.
Result<int64_t> datePlannerTarget(const HostUi& ui);

// The planner's keyboard, from the message loop before a message is dispatched, as a dialog's
// is: the pickers would keep Tab, Enter and Escape for themselves. True when the message was the
// planner's and is done.
bool takeDatePlannerMessage(HostUi& ui, const MSG& m);
// What a screen reader is told about the planner as it is now; empty before it is made.
AccessTree datePlannerAccessTree(const HostUi& ui);

LRESULT datePlannerProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace qv::host
