#include "common/library_search_win32.h"

#include <windows.h>

#include <delayimp.h>

#include <string>

namespace qv {
namespace {

// The delay-load helper asks this before it loads a library; a handle given back is used as the
// library. Loading by full path from the system folder needs no search at all, so it holds even
// on a Windows 7 without SetDefaultDllDirectories. A library that is not there is refused rather
// than left to the helper's own search.
FARPROC WINAPI loadFromSystemFolder(unsigned reason, PDelayLoadInfo info) {
  if (reason != dliNotePreLoadLibrary) return nullptr;
  if (HMODULE loaded = libraryLoading().load(info->szDll)) return reinterpret_cast<FARPROC>(loaded);
  libraryLoading().tell(info->szDll);
  ExitProcess(kLibraryRefusedExit);
}

}  // namespace

LibraryLoading& libraryLoading() {
  static LibraryLoading loading;
  return loading;
}

bool systemLibrariesLoad(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!libraryLoading().load(name)) return false;
  return true;
}

void tellLibraryRefused(const char* name) {
  // The window library is in the system's known set, so it comes from the system folder too.
  using MessageBoxFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
  std::wstring text = L"无法从系统文件夹加载 ";
  for (const char* c = name; *c; ++c) text += wchar_t(static_cast<unsigned char>(*c));
  text += L"。为安全起见，Quorvell 不会从其他位置加载它，程序将退出。";
  if (HMODULE user = loadSystemLibrary("user32.dll"))
    if (auto box = reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxW"))))
      box(nullptr, text.c_str(), L"Quorvell", MB_OK | MB_ICONERROR);
}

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
