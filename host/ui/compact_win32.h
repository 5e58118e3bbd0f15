// The compact widget as a window: a small top-most timer that stands in for the core window,
// which waits off-screen meanwhile.
#pragma once

#include <windows.h>

#include "draw/accessible.h"
#include "host/ui/host_ui_win32.h"

namespace qv::host {

// Shows the widget (made on first use) on a screen, brings it forward and parks the core window.
// Shown already, the widget comes forward and the core window is parked again if it was shown.
void enterCompact(HostUi& ui);
// Moves the shown widget back onto a screen when no work area shows it any more.
void keepWidgetOnScreen(HostUi& ui);
// Hides the widget and gives the core window back where it was; nothing when not shown.
void exitCompact(HostUi& ui);
// Moves the widget to work-area edges near it and stores its place in the add-on settings.
void snapAndSave(HostUi& ui);
void repaintCompact(const HostUi& ui, CompactRepaint what = CompactRepaint::Whole);

// What a screen reader is told about the widget as it is now; empty before it is made.
AccessTree compactAccessTree(const HostUi& ui);

LRESULT compactProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace qv::host
