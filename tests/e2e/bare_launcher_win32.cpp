// The floor for a program that starts another: it starts the installed core (the host's launch
// target in LOCALAPPDATA, with the same command line and working folder) and ends. host_bench.sh
// times it next to the host.
#include <windows.h>

#include <string>

#include "common/wide_win32.h"
#include "contract/names.h"
#include "host/provision/paths.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t local[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  const std::wstring folder = std::wstring(local) + L"\\" + qv::u16(qv::kHostDataFolder);
  const std::wstring core = folder + L"\\" + qv::u16(qv::kCoreFileName);
  std::wstring commandLine = L"\"" + core + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(core.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    return 1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
