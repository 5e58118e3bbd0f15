// Stands in for the core in the launch tests. What it does comes from QV_STUB_MODE, since the
// host starts the core with its own path as the only argument:
//   exitN         ends at once with status N (decimal, or hexadecimal after 0x)
//   hang          no window; writes its process id to QV_STUB_PIDFILE and sleeps
//   hold          as hang, holding the core's instance marker: a core that hangs before its window
//   window        shows a window of the core's class after QV_STUB_DELAY_MS, says so as the core
//                 does, and runs until closed; it holds no marker, as a core of an earlier release
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "contract/names.h"

namespace {

std::wstring env(const wchar_t* name) {
  wchar_t value[512];
  const DWORD n = GetEnvironmentVariableW(name, value, 512);
  return n > 0 && n < 512 ? std::wstring(value, n) : std::wstring();
}

LRESULT CALLBACK stubProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
  const std::wstring mode = env(L"QV_STUB_MODE");
  if (mode.starts_with(L"exit")) ExitProcess(UINT(std::wcstoul(mode.c_str() + 4, nullptr, 0)));
  if (mode == L"hold") CreateMutexW(nullptr, TRUE, qv::kCoreInstanceMarkerW);
  if (mode == L"hang" || mode == L"hold") {
    if (FILE* f = _wfopen(env(L"QV_STUB_PIDFILE").c_str(), L"w")) {
      std::fprintf(f, "%lu", GetCurrentProcessId());
      std::fclose(f);
    }
    Sleep(60000);
    return 0;
  }
  if (mode != L"window") return 0;
  Sleep(DWORD(_wtoi(env(L"QV_STUB_DELAY_MS").c_str())));
  WNDCLASSW wc{};
  wc.lpfnWndProc = stubProc;
  wc.hInstance = inst;
  wc.lpszClassName = qv::kCoreWindowClassW;
  RegisterClassW(&wc);
  HWND w = CreateWindowW(wc.lpszClassName, L"stub", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, inst, nullptr);
  ShowWindow(w, SW_SHOW);
  if (HANDLE shown = OpenEventW(EVENT_MODIFY_STATE, FALSE, qv::kCoreShownEventW)) {
    SetEvent(shown);
    CloseHandle(shown);
  }
  SetTimer(w, 1, 30000, nullptr);  // never outlives a test run by long
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_TIMER) DestroyWindow(w);
    DispatchMessageW(&m);
  }
  return 0;
}
