#include "common/library_search_win32.h"

#include <windows.h>

#include <delayimp.h>

#include <string>

namespace qv {
namespace {

// The delay-load helper asks this before it loads a library; a handle given back is used as the
// library. Loading by full path from the system folder needs no search at all, so it holds even
// on a Windows 7 without SetDefaultDllDirectories.
FARPROC WINAPI loadFromSystemFolder(unsigned reason, PDelayLoadInfo info) {
  if (reason != dliNotePreLoadLibrary) return nullptr;
  return reinterpret_cast<FARPROC>(loadSystemLibrary(info->szDll));
}

}  // namespace

HMODULE loadSystemLibrary(const char* name) {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring path(folder, n);
  path += L'\\';
  for (const char* c = name; *c; ++c) path += wchar_t(static_cast<unsigned char>(*c));
  // The library's own dependencies are searched from its folder first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void restrictLibrarySearch() {
  // Looked up, not imported: Windows 7 has it only with an update that may be missing.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
    if (auto set = reinterpret_cast<SetDirectories>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories"))))
      set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace qv

// Read by the delay-load helper; defined here, in the object every program entry pulls in.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = qv::loadFromSystemFolder;
}
