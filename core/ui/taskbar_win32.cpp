#include "core/ui/taskbar_win32.h"

#include <shobjidl.h>

namespace qv {

TaskbarButton::~TaskbarButton() {
  if (list_) list_->Release();
}

namespace {

// Registered once; 0 when registration failed, which is no message of the shell's.
UINT createdMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

}  // namespace

bool TaskbarButton::isCreatedMessage(UINT msg) { return msg != 0 && msg == createdMessage(); }

void TaskbarButton::allowCreatedMessage(HWND hwnd) {
  // An elevated window's message filter drops registered messages from the unelevated shell.
  // User32 has the call since Windows 7, the oldest system we support; nothing else passes.
  if (const UINT msg = createdMessage()) ChangeWindowMessageFilterEx(hwnd, msg, MSGFLT_ALLOW, nullptr);
}

void TaskbarButton::created() {
  if (list_) return;
  ITaskbarList3* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&list))))
    return;
  if (FAILED(list->HrInit())) {
    list->Release();
    return;
  }
  list_ = list;
}

void TaskbarButton::show(HWND hwnd, const TaskbarGlance& g) {
  if (!list_) return;
  TBPFLAG flag = TBPF_NOPROGRESS;
  switch (g.state) {
    case TaskbarState::None: flag = TBPF_NOPROGRESS; break;
    case TaskbarState::Running: flag = TBPF_NORMAL; break;
    case TaskbarState::Paused: flag = TBPF_PAUSED; break;
    case TaskbarState::Finished: flag = TBPF_ERROR; break;  // the full bar in red: over, seen at a glance
  }
  // The value first: setting it turns a bar without progress to normal.
  if (g.state != TaskbarState::None) list_->SetProgressValue(hwnd, g.completed, g.total);
  list_->SetProgressState(hwnd, flag);
}

}  // namespace qv
