// Where the programs load libraries from. A program is often started from a downloads folder,
// where anything may lie beside it: a library of a system name there must never be loaded in
// place of the system's.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace qv {

// Limits the library search of this process to the system folder (where Windows supports it)
// and makes the delay-loaded libraries load from the system folder by full path, also where it
// does not. Called first thing in each program's entry, before any delay-loaded call.
void restrictLibrarySearch();

// Tells the user that `name` could not be loaded from the system folder.
void tellLibraryRefused(const char* name);

// Loads a library of the system folder by its full path (no search at all); null on failure.
HMODULE loadSystemLibrary(const char* name);

// A program ends with this status when a library it needs cannot be loaded from the system
// folder.
inline constexpr UINT kLibraryRefusedExit = 126;

// How the delay-load hook loads a library. When `load` fails the hook tells the user and ends
// the process with kLibraryRefusedExit: given nothing, the delay-load helper would search for
// the library itself, and on a Windows 7 without SetDefaultDllDirectories that search starts in
// the program's folder.
struct LibraryLoading {
  HMODULE (*load)(const char* name) = loadSystemLibrary;
  void (*tell)(const char* name) = tellLibraryRefused;
};
// Replaceable by a test, before the first delay-loaded call.
LibraryLoading& libraryLoading();

// Loads the libraries as the delay-load hook does, but neither tells nor ends: false when one of
// them cannot be loaded from the system folder. What loads stays for the process's life, so the
// helper then finds it. Asked before work a program may decline (a screen reader's request),
// which would otherwise end the program from inside a message, without its shutdown.
bool systemLibrariesLoad(std::initializer_list<const char*> names);

}  // namespace qv
