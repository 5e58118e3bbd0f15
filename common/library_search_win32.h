// Where the programs load libraries from. A program is often started from a downloads folder,
// where anything may lie beside it: a library of a system name there must never be loaded in
// place of the system's.
#pragma once

#include <windows.h>

namespace qv {

// Limits the library search of this process to the system folder (where Windows supports it)
// and makes the delay-loaded libraries load from the system folder by full path, also where it
// does not. Called first thing in each program's entry, before any delay-loaded call.
void restrictLibrarySearch();

// Loads a library of the system folder by its full path (no search at all); null on failure.
HMODULE loadSystemLibrary(const char* name);

}  // namespace qv
