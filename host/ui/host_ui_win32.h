// The Windows side of the host's interface: the one record that holds the application record,
// the bridge and every host window, reached from the shared window procedure.
#pragma once

#include <windows.h>

#include <memory>

#include "host/bridge/core_bridge.h"
#include "host/ui/app.h"

namespace qv::host {

inline constexpr wchar_t kControllerClass[] = L"Quorvell1400ControllerClean";
inline constexpr wchar_t kCompactClass[] = L"Quorvell1400CompactClean";
inline constexpr wchar_t kFinishVeilClass[] = L"Quorvell1400FinishVeilClean";
inline constexpr wchar_t kFinishCardClass[] = L"Quorvell1400FinishCardClean";
inline constexpr wchar_t kResetHintClass[] = L"Quorvell1400ResetHintClean";
inline constexpr wchar_t kDatePlannerClass[] = L"Quorvell1400DatePlanner";

struct HostUi {
  HWND coreHwnd = nullptr;
  std::unique_ptr<CoreBridge> bridge;
  HWND controller = nullptr;
  HWND compact = nullptr;
  // Made on first use and kept until shutdown.
  HWND finishVeil = nullptr, finishCard = nullptr, resetHint = nullptr;
  HWND datePlanner = nullptr, datePicker = nullptr, timePicker = nullptr;
  HFONT datePlannerFont = nullptr;
  App app;
  HostWindows windows;  // what the tick does to these windows, made once
  // The core window's styles as found at start, written back when the host lets it go.
  LONG_PTR oldCoreStyle = 0;
  LONG_PTR oldCoreExStyle = 0;
};

// The insert-after window that makes `w` top-most or not: one that is top-most and should no
// longer be must leave the top-most band explicitly; otherwise it goes to the top.
inline HWND zOrderFor(HWND w, bool topmost) {
  if (topmost) return HWND_TOPMOST;
  return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_NOTOPMOST : HWND_TOP;
}

// Shows the core window if it is hidden, keeps it inside its work area and brings it forward.
void revealMainWindowStartup(HWND core);

// Moves and shrinks a window to keep it 12 pixels inside the work area of its nearest monitor.
void fitMainWindowToWorkArea(HWND w);

// Destroys the host's windows, gives the core window back as it was found and closes the core
// process. Safe to run more than once.
void shutdown(HostUi& ui);

}  // namespace qv::host
