// Started by library_search_win_test: a screen reader asks for a drawn window's object while the
// accessibility library cannot be loaded from the system folder. The reader must be refused
// and the program go on: exit 0 when the answer was "no object", 1 when it was anything else.
// Ending inside the message instead (the delay-load hook's refusal) gives kLibraryRefusedExit.
#include <windows.h>

#include <oleacc.h>

#include "common/library_search_win32.h"
#include "draw/accessible_win32.h"

int main() {
  qv::libraryLoading().load = [](const char* name) -> HMODULE {
    return lstrcmpiA(name, "oleacc.dll") == 0 ? nullptr : qv::loadSystemLibrary(name);
  };
  qv::libraryLoading().tell = [](const char*) {};
  qv::AccessibleWindow reader([] { return qv::AccessTree{}; }, [](const qv::AccessNode&) { return false; });
  const std::optional<LRESULT> answered = reader.answer(nullptr, 0, LPARAM(OBJID_CLIENT));
  return answered && *answered == 0 ? 0 : 1;
}
