// The Windows side of the host's interface: the one record that holds the application record,
// the bridge and every host window, reached from the shared window procedure.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"
#include "draw/accessible_win32.h"
#include "host/bridge/core_bridge.h"
#include "host/setup/arguments.h"
#include "host/ui/app.h"
#include "host/ui/command_queue.h"
#include "host/ui/warning_boxes.h"
#include "host/names.h"

namespace qv::host {

class CoreWatch;

struct HostUi {
  HWND coreHwnd = nullptr;
  std::unique_ptr<CoreBridge> bridge;
  HWND controller = nullptr;
  HWND compact = nullptr;
  // Made on first use and kept until shutdown.
  HWND finishVeil = nullptr, finishCard = nullptr, resetHint = nullptr;
  HWND datePlanner = nullptr, datePicker = nullptr, timePicker = nullptr;
  HFONT datePlannerFont = nullptr;
  // What screen readers are told of the widget and the planner; made with their windows.
  std::unique_ptr<AccessibleWindow> compactReader, plannerReader, finishReader;
  std::unique_ptr<AccessibleWindow> hintReader;  // the reset hint's, named by its text
  App app;
  HostWindows windows;  // what the tick does to these windows, made once
  // The core window's styles as found at start, written back when the host lets it go.
  LONG_PTR oldCoreStyle = 0;
  LONG_PTR oldCoreExStyle = 0;
  // Commands, widget presses and the planner's apply, run one at a time from the controller's loop.
  CommandQueue commands;
  WarningBoxes warnings;
  bool settingsFailureTold = false;  // the first settings that could not be stored were told
  bool ownCommandDone = false;  // the command of the host's command line was carried out
  // The core stopped answering: the host's interface ends without a call into it, and the start's
  // remedy replaces it.
  bool coreStuck = false;
  CoreWatch* watch = nullptr;  // whether the core answers, asked from another thread
};

// The insert-after window that makes `w` top-most or not: one that is top-most and should no
// longer be must leave the top-most band explicitly; otherwise it goes to the top.
inline HWND zOrderFor(HWND w, bool topmost) {
  if (topmost) return HWND_TOPMOST;
  return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_NOTOPMOST : HWND_TOP;
}

// WM_GETOBJECT of a host window: answered by its reader (COM is started on the thread at the
// first one, so a session without a screen reader never loads it), else as any window answers.
LRESULT answerReader(AccessibleWindow* reader, HWND w, WPARAM wp, LPARAM lp);

// A failure the user should see, in a warning box of the host over `owner` (none: on its own).
void showHostWarning(HWND owner, std::string_view message);
// Stores the add-on settings. The first that cannot be stored in a run is told through `warn`,
// with the path and the reason, after what is under way; the settings still hold until the host
// ends.
void storeSettings(HostUi& ui, const AddonConfig& cfg);
// Now and then, and once more when the Windows session ends (the process may be ended as soon as
// the controller has answered): a settings file another program held since the start is read (the
// user's changes since laid over it), and settings that could not be stored are tried again, at
// once and without a word.
void settleSettings(HostUi& ui);
// Queues work on the core; the controller runs it from its own loop, after what was queued before.
void enqueue(HostUi& ui, CommandQueue::Work work);
// Queues a countdown command of the user's in the host's windows, as one from the command line is
// queued; why it was refused is shown.
void queueUserCommand(HostUi& ui, const CountdownCommand& command);
// Why something asked of the host was not done: shown by the controller's loop in a warning box
// over `owner`, one box at a time, with the latest reason.
void warn(HostUi& ui, HWND owner, std::string_view message);
// A host window `what` that could not be made: the cause goes to the error log and before the
// user. Callers give up the feature first, as the box lets the controller tick meanwhile.
void reportWindowFailure(std::string_view what, const Error& cause);

// Shows the core window if it is hidden, keeps it inside its work area and brings it forward.
void revealMainWindowStartup(HWND core);

// Moves and shrinks a window to keep it 12 pixels inside the work area of its nearest monitor.
void fitMainWindowToWorkArea(HWND w);

// Destroys the host's windows, gives the core window back as it was found (unless it stopped
// answering) and closes the core process. Safe to run more than once.
void shutdown(HostUi& ui);

}  // namespace qv::host
