// Started by library_search_win_test from a folder where a stand-in lies under a system
// library's name. The full-path load is made to fail and the search restriction is left off, as
// on a Windows 7 without SetDefaultDllDirectories: its first call into the library must end it
// with the refusal, never load the stand-in.
#include <windows.h>

#include <dwmapi.h>

#include "common/library_search_win32.h"

int main() {
  qv::libraryLoading().load = [](const char*) -> HMODULE { return nullptr; };
  BOOL on = FALSE;
  DwmIsCompositionEnabled(&on);
  return 0;  // reached only when the library was loaded after all
}
