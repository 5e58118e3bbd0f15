#include "core/ui/system_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <thread>
#include <vector>

#include "core/ui/system.h"
#include "common/wide_win32.h"

namespace qv {
namespace {

// Only the UI thread starts and joins the tasks.
std::vector<std::thread> autoStartTasks;

}  // namespace

std::wstring programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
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
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(dir, n) + L"\\reg.exe";
}

void setAutoStartRegistry(bool v) {
  const std::wstring tool = registryToolPath();
  if (tool.empty()) return;
  const std::string line = windowsCommandLine(fromU16(tool), autoStartArguments(v, fromU16(programPath())));
  std::wstring cmd = u16(line);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(tool.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi))
    return;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

void startAutoStartTask(bool v) { autoStartTasks.emplace_back([v] { setAutoStartRegistry(v); }); }

void joinAutoStartTasks() {
  for (std::thread& t : autoStartTasks) t.join();
  autoStartTasks.clear();
}

void openFolderInShell(const std::string& utf8Path) {
  const std::wstring path = u16(utf8Path);
  if (path.empty()) return;
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace qv
