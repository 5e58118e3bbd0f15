// What the drawing framework asks of the rest of the core after it changes the state record.
// The window code wires these at start-up; an unset hook does nothing (a missing system
// setting reads as dark).
#pragma once

#include <functional>

namespace qv {

struct CanvasEffects {
  std::function<void()> store;           // offer a snapshot of the state to the save worker
  std::function<void()> repaint;         // invalidate the main window
  std::function<void()> recolorWindow;   // updateEditorTheme and applyWindowChrome
  std::function<bool()> systemUsesLight; // readWindowsLight
};

CanvasEffects& canvasEffects();

}  // namespace qv
