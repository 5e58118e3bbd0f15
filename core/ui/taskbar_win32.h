// Progress on the main window's taskbar button. The shell's interface for it is usable once the
// button exists, which the shell announces with the "TaskbarButtonCreated" message.
#pragma once

#include <windows.h>

#include "core/model/seam.h"

struct ITaskbarList3;

namespace qv {

class TaskbarButton {
 public:
  TaskbarButton() = default;
  ~TaskbarButton();
  TaskbarButton(const TaskbarButton&) = delete;
  TaskbarButton& operator=(const TaskbarButton&) = delete;

  // Whether `msg` is the one the shell sends when the window's button has been made (again);
  // never while that message could not be registered.
  static bool isCreatedMessage(UINT msg);
  // Lets that message alone through to `hwnd` when the program runs elevated and the shell does
  // not; called when the window is made.
  static void allowCreatedMessage(HWND hwnd);
  // Called on that message: takes the shell's interface, once.
  void created();
  // Shows the progress; nothing before the button exists.
  void show(HWND hwnd, const TaskbarGlance& g);

 private:
  ITaskbarList3* list_ = nullptr;
};

}  // namespace qv
