#include "host/ui/controller.h"

#include "common/system_error_win32.h"

namespace qv {

// For now the host only keeps its single-instance marker while the core runs.
Status runUI(HWND core) {
  DWORD pid = 0;
  GetWindowThreadProcessId(core, &pid);
  HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  if (!process) return fail(strf("OpenProcess: %s", systemErrorText(GetLastError()).c_str()));
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  return {};
}

}  // namespace qv
