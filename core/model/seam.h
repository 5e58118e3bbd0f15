// What the portable core asks of its main window, of the system and of its workers, in one
// place. The window wiring (main_win32.cpp) fills every member once at start-up; tests fill the
// members they observe and put the seam back to its defaults. A default does nothing, and a
// query answers as if there were no window or system behind it, so callers never check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "draw/basics.h"

namespace qv {

// What the taskbar button shows: no progress, or completed of total (milliseconds of the run) in
// one of three states.
enum class TaskbarState : uint8_t { None, Running, Paused, Finished };
struct TaskbarGlance {
  TaskbarState state = TaskbarState::None;
  uint64_t completed = 0, total = 0;
  bool operator==(const TaskbarGlance&) const = default;
};

// The notification-area icon: while a countdown is started a dial, a ring filled to `fraction`
// in the accent colour around a face in the window's panel colour; otherwise (ring false) the
// program icon.
struct TrayGlance {
  bool ring = false;
  double fraction = 0;
  Color accent = 0, face = 0;
};

struct Seam {
  // ---- The main window ----

  // Repaints the whole window after a change of what it shows.
  std::function<void()> repaint = [] {};
  // Repaints only the part of the window under a logical rectangle, for a change known to stay
  // inside it; everything else keeps the pixels of the frame before.
  std::function<void(Rect)> repaintArea = [](Rect) {};
  // Gives the inline editor and the window frame the colours of the current theme.
  std::function<void()> recolorWindow = [] {};
  // Commits an open inline edit and ends any drag, as a reset must.
  std::function<void()> endInteraction = [] {};

  // Mouse capture on the window while a press or a drag is held.
  std::function<void()> captureMouse = [] {};
  std::function<void()> releaseMouse = [] {};
  // The pointer's current screen position in logical units; the origin when unknown.
  std::function<Point()> cursorLogical = [] { return Point{}; };

  // The inline edit control: placed over a logical box, shown with a text (all selected and
  // focused), read back, hidden. getEditorText gives nothing when there is no control.
  std::function<void(Rect)> setEditorPosition = [](Rect) {};
  std::function<void(std::string_view)> showEditor = [](std::string_view) {};
  std::function<std::optional<std::string>()> getEditorText = [] { return std::optional<std::string>(); };
  std::function<void()> hideEditor = [] {};

  std::function<void()> applyTopMost = [] {};
  // Lets the host, which opens its windows for this one (the compact widget, the date planner, the
  // finish card), take the foreground and the keyboard: Windows lets only the foreground process
  // give that right, so this window gives it right before the host's window opens.
  std::function<void()> allowHostForeground = [] {};
  std::function<void()> toggleFullscreen = [] {};
  // A notice from the window's notification-area icon.
  std::function<void(std::string_view title, std::string_view text)> trayBalloon =
      [](std::string_view, std::string_view) {};
  // The countdown outside the window: the taskbar button's progress, the notification-area icon
  // and its tooltip, and the icon's size in pixels as the shell asks for it.
  std::function<void(const TaskbarGlance&)> setTaskbarProgress = [](const TaskbarGlance&) {};
  std::function<void(const TrayGlance&)> setTrayIcon = [](const TrayGlance&) {};
  std::function<void(std::string_view)> setTrayTip = [](std::string_view) {};
  std::function<int32_t()> trayIconSize = [] { return int32_t(16); };

  // ---- The system ----

  // Whether the system's apps use the light theme; a missing setting reads as dark.
  std::function<bool()> systemUsesLight = [] { return false; };
  // Opens a folder (UTF-8 path) in the file manager.
  std::function<void(const std::string&)> openFolder = [](const std::string&) {};
  // Runs the system's registry tool with the arguments and waits for it: its exit code, or an
  // error when it could not be started. Called on the autostart worker. Without a system
  // there is nothing to change, which reads as success.
  std::function<Result<uint32_t>(const std::vector<std::string>& args)> runRegistryTool =
      [](const std::vector<std::string>&) -> Result<uint32_t> { return 0u; };
  // The system's execution state for this thread (the UI thread): kEsSystemRequired with
  // kEsContinuous holds off sleep until the next call, kEsContinuous alone lets it sleep again.
  std::function<void(uint32_t flags)> setExecutionState = [](uint32_t) {};
  // Full path of the running program file (UTF-8); empty when unknown.
  std::function<std::string()> programPath = [] { return std::string(); };

  // ---- The workers ----

  // Offers a snapshot of the state record to the save worker; for the canvas, which sits beside
  // the model and does not reach its queue.
  std::function<void()> store = [] {};
  // Hands v to the autostart worker and returns at once.
  std::function<void(bool)> requestAutoStart = [](bool) {};
};

Seam& seam();

}  // namespace qv
