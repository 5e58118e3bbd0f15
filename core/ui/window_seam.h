// What the portable interaction code asks of the main window and the system. main_win32.cpp
// fills these at start-up; tests fill them with fakes. An unset member does nothing (the
// editor text reads as "no control", the pointer position as the origin).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "draw/basics.h"

namespace qv {

struct WindowSeam {
  // Mouse capture on the main window while a press or a drag is held.
  std::function<void()> captureMouse;
  std::function<void()> releaseMouse;
  // The pointer's current screen position in logical units.
  std::function<Point()> cursorLogical;

  // The inline edit control: placed over a logical box, shown with a text (all selected and
  // focused), read back, hidden. getEditorText gives nothing when there is no control.
  std::function<void(Rect)> setEditorPosition;
  std::function<void(std::string_view)> showEditor;
  std::function<std::optional<std::string>()> getEditorText;
  std::function<void()> hideEditor;

  // Repaints only the part of the main window under a logical rectangle, for a change known to
  // stay inside it; everything else keeps the pixels of the frame before.
  std::function<void(Rect)> repaintArea;

  std::function<void()> applyTopMost;
  std::function<void()> toggleFullscreen;
  std::function<void(std::string_view title, std::string_view text)> trayBalloon;
  // Opens a folder (UTF-8 path) in the file manager.
  std::function<void(const std::string&)> openFolder;
  // Hands v to the autostart worker and returns at once.
  std::function<void(bool)> requestAutoStart;
  // Runs the system's registry tool with the arguments and waits for it: its exit code, or an
  // error when it could not be started. Called on the autostart worker.
  std::function<Result<uint32_t>(const std::vector<std::string>& args)> runRegistryTool;
  // Full path of the running program file (UTF-8); empty when unknown.
  std::function<std::string()> programPath;
};

WindowSeam& windowSeam();

}  // namespace qv
