// The compact widget as a window: a small top-most timer that stands in for the core window,
// which waits off-screen meanwhile.
#pragma once

#include <windows.h>

#include "host/ui/host_ui_win32.h"

namespace qv::host {

// Shows the widget (made on first use) and parks the core window; nothing when already shown.
void enterCompact(HostUi& ui);
// Hides the widget and gives the core window back where it was; nothing when not shown.
void exitCompact(HostUi& ui);
// Moves the widget to work-area edges near it and stores its place in the add-on settings.
void snapAndSave(HostUi& ui);
void repaintCompact(const HostUi& ui, CompactRepaint what = CompactRepaint::Whole);

LRESULT compactProc(HostUi& ui, HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace qv::host
