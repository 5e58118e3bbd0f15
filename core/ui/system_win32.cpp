/*
 * Carries out system requests through Win32: running reg.exe, opening folders in the shell, and
 * finding the host by its controller window's class. runRegistryTool joins the path from
 * registryToolPath with the quoting of windowsCommandLine. It blocks until the tool exits, so it
 * must stay off the UI thread.
 */
#include "core/ui/system_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "contract/names.h"
#include "core/ui/system.h"
#include "common/wide_win32.h"

namespace qv {

std::wstring programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut off, so the buffer doubles and the
    // call repeats: 260, 520, 1040.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring registryToolPath() {
  wchar_t dir[MAX_PATH];
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // With too small a buffer the call returns the size needed, and dir holds no usable path.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(dir, n) + L"\\reg.exe";
}

Result<uint32_t> runRegistryTool(const std::vector<std::string>& args) {
  const std::wstring tool = registryToolPath();
  if (tool.empty()) return fail("no system folder");
  // Kept in a named string because CreateProcessW may write into its command line.
  std::wstring cmd = u16(windowsCommandLine(fromU16(tool), args));
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(tool.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi))
    return fail(strf("CreateProcessW: error %lu", GetLastError()));
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD exitCode = 0;
  const bool known = GetExitCodeProcess(pi.hProcess, &exitCode);
  // Read before the handles are closed, since those calls can replace the last error.
  const DWORD error = GetLastError();
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (!known) return fail(strf("GetExitCodeProcess: error %lu", error));
  return uint32_t(exitCode);
}

void openFolderInShell(const std::string& utf8Path) {
  const std::wstring path = u16(utf8Path);
  if (path.empty()) return;
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
}

bool hostRuns() { return FindWindowW(kHostControllerClassWide.data(), nullptr) != nullptr; }

void allowHostForeground() {
  const HWND host = FindWindowW(kHostControllerClassWide.data(), nullptr);
  DWORD pid = 0;
  if (host && GetWindowThreadProcessId(host, &pid) && pid) AllowSetForegroundWindow(pid);
}

}  // namespace qv
