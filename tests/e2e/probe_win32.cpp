// A small Windows-side helper for the whole-program tests: it starts programs with fresh data
// folders and answers questions about their windows, one command per run, one line of output.
//
//   probe launch APPDATA LOCALAPPDATA EXE [ARG...] -> pid=N
//   probe launch-together APPDATA LOCALAPPDATA EXE1 EXE2 -> pid=N pid=M: launches both as
//                                                  `launch` does, one right after the other
//   probe launch-holding FILE MS APPDATA LOCALAPPDATA EXE -> pid=N: holds FILE open without
//                                                  sharing, launches EXE as `launch` does, and
//                                                  lets the file go MS ms later
//   probe find CLASS TIMEOUT_MS PID visible|any -> hwnd=N pid=N visible=0|1 client=WxH origin=X,Y
//                                                  window=L,T,R,B title=... (PID 0: any process)
//   probe close HWND                            -> posts WM_CLOSE
//   probe wait PID TIMEOUT_MS                   -> exit 0 when the process ended, 3 on time-out
//   probe click HWND X Y                        -> button down and up sent at client X,Y
//   probe clicks HWND X1 Y1 X2 Y2 MS            -> clicks as `click` does, at X1,Y1 and X2,Y2 in
//                                                  turn, for MS ms
//   probe kill PID
//   probe killall PREFIX                        -> ends every process whose program file's name
//                                                  starts with PREFIX (any case) and waits for each
//   probe alpha HWND                            -> alpha=N: the window's layered opacity (255 when it
//                                                  is not layered or has none)
//   probe suspend PID                           -> suspends every thread of the process: its windows
//                                                  stop answering, as a hung program's do
//   probe resume PID                            -> resumes them: the program carries on
//   probe handover CLASS TEXT                   -> hands TEXT to the running host as a command, from a
//                                                  window of CLASS in this program: taken=N, the
//                                                  host's answer
//   probe stats PID                             -> working_set_kb=N peak_working_set_kb=N
//   probe startup APPDATA LOCALAPPDATA EXE CLASS -> ms=N hwnd=N: launches EXE as `launch` does and
//                                                  times until a visible window of CLASS exists
//   probe count CLASS                           -> n=N (top-level windows of the class, any process)
//   probe show HWND CMD                         -> ShowWindow(HWND, CMD)
//   probe move HWND X Y                         -> moves the window's top-left corner to screen X,Y
//   probe dpichanged HWND DPI                   -> sends WM_DPICHANGED for DPI without a suggested
//                                                  rectangle (one in this process's memory would
//                                                  not reach the window's)
//   probe broadcast MSG WPARAM                  -> sends the message to every top-level window
//   probe post HWND MSG WPARAM LPARAM           -> posts the message to the window (numbers in
//                                                  decimal, or hex after 0x), as the shell posts
//                                                  a notification-area icon's callback
//   probe ping HWND TIMEOUT_MS                  -> exit 0 once the window's thread has handled a message
//   probe pointer L T R B TIMEOUT_MS            -> waits until the pointer, as a program reads it
//                                                  (GetCursorPos), lies in the screen rectangle L,T,R,B
//                                                  (right and bottom exclusive): exit 0 then, 3 on
//                                                  time-out; prints x=N y=N where it was read last
//   probe msgbox PID TIMEOUT_MS [BUTTON]        -> caption=... then text=... of the process's message
//                                                  box (PID 0: any), which is then closed with OK
//                                                  or the button of that id (4: Retry)
//   probe answer HELD APPDATA LOCALAPPDATA EXE [ARG...] -> runs EXE with the arguments as `launch`
//                                                  does (printing started pid=N), answers its
//                                                  message box as `msgbox` does,
//                                                  and prints exit=N when it has ended; HELD is a
//                                                  file held open without sharing meanwhile, or -
//   probe answer-stopping FILE PID MS APPDATA LOCALAPPDATA EXE [ARG...] -> as `answer` (nothing
//                                                  held), and stops the process PID as `suspend`
//                                                  does as soon as FILE says a countdown is not
//                                                  started (the core stored a reset), for MS ms:
//                                                  prints stopped=1 then
//   probe burst APPDATA LOCALAPPDATA EXE TAIL...   -> starts EXE once per TAIL, all at once, each with
//                                                  the TAIL as its command line after the program's
//                                                  name, and prints exit=N,N,... in TAIL order once
//                                                  all have ended (-1 for one still running after 120 s)
//   probe copies COUNT STALL_MS MARKER APPDATA LOCALAPPDATA EXE -> starts COUNT copies of EXE at once;
//                                                  with STALL_MS, once the mutex MARKER exists, stops
//                                                  every copy's threads for STALL_MS ms as a stalled
//                                                  machine would; then waits until at most one runs
//                                                  (60 s at most) and prints exit=N,N,... in start
//                                                  order (-1 for one still running)
//   probe access HWND [NAME]                   -> reads the window's client object from this process as a
//                                                  screen reader does: a line "children=N role=R
//                                                  focus=F parent=0|1 name=...", then one line per child,
//                                                  tab-separated: child= role= state= (hex) x= y= w= h=
//                                                  hit= (the child accHitTest finds at its centre)
//                                                  window= (1 when a native window stands for it)
//                                                  action= name= value=; with NAME, then the default
//                                                  action of the first child of that name: pressed=HRESULT
//   probe child HWND CLASS shown|hidden TIMEOUT_MS -> waits until the window's first child of CLASS
//                                                  is shown (hidden), then prints, tab-separated,
//                                                  hwnd= and for a shown one its client object as
//                                                  a screen reader fetches it from the child itself:
//                                                  role= state= (hex) name= value=; exit 3 on time-out
//   probe events HWND BEFORE_MS AFTER_MS         -> prints the window's client WinEvents, a line each
//                                                  (ms= event= child=), for BEFORE_MS ms, then "asked
//                                                  ms=N" when it asks for the client object and
//                                                  "ready ms=N" once it holds it, then until
//                                                  AFTER_MS ms after the asking
#include <windows.h>
#include <oleacc.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Starts `exe` with the given data folders and arguments (already quoted); false when it cannot
// start. The caller closes the two handles.
bool spawn(const wchar_t* appData, const wchar_t* localAppData, const wchar_t* exe, const std::wstring& args,
           PROCESS_INFORMATION& pi) {
  SetEnvironmentVariableW(L"APPDATA", appData);
  SetEnvironmentVariableW(L"LOCALAPPDATA", localAppData);
  // The programs take the zone from the system, which Wine sets from the tests' TZ. The C library
  // would read a TZ variable itself, as a name and an offset only: no rule for summer time.
  SetEnvironmentVariableW(L"TZ", nullptr);
  std::wstring dir(exe);
  dir.resize(dir.find_last_of(L"\\/") == std::wstring::npos ? 0 : dir.find_last_of(L"\\/"));
  std::wstring cmd = L"\"" + std::wstring(exe) + L"\"" + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (!CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
    // On standard output: the harness keeps it and shows it with the failure.
    std::printf("CreateProcessW failed: %lu\n", GetLastError());
    return false;
  }
  return true;
}

// Starts `exe` with the given data folders; the process id, or 0 when it cannot start.
DWORD start(const wchar_t* appData, const wchar_t* localAppData, const wchar_t* exe, const std::wstring& args = L"") {
  PROCESS_INFORMATION pi{};
  if (!spawn(appData, localAppData, exe, args, pi)) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

int launch(const wchar_t* appData, const wchar_t* localAppData, const wchar_t* exe, int argc, wchar_t** argv) {
  std::wstring args;
  for (int i = 0; i < argc; ++i) args += L" \"" + std::wstring(argv[i]) + L"\"";
  const DWORD pid = start(appData, localAppData, exe, args);
  if (!pid) return 2;
  std::printf("pid=%lu\n", pid);
  return 0;
}

int launchTogether(const wchar_t* appData, const wchar_t* localAppData, const wchar_t* first, const wchar_t* second) {
  const DWORD a = start(appData, localAppData, first);
  const DWORD b = start(appData, localAppData, second);
  if (!a || !b) return 2;
  std::printf("pid=%lu pid=%lu\n", a, b);
  return 0;
}

int launchHolding(const wchar_t* file, DWORD ms, const wchar_t* appData, const wchar_t* localAppData,
                  const wchar_t* exe) {
  HANDLE held = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "CreateFileW failed: %lu\n", GetLastError());
    return 2;
  }
  const DWORD pid = start(appData, localAppData, exe);
  if (pid) {
    std::printf("pid=%lu\n", pid);
    std::fflush(stdout);
  }
  Sleep(ms);
  CloseHandle(held);
  return pid ? 0 : 2;
}

struct FindArgs {
  const wchar_t* cls;
  DWORD pid;
  bool visibleOnly;
  HWND found;
};

BOOL CALLBACK findWindow(HWND w, LPARAM lp) {
  auto* a = reinterpret_cast<FindArgs*>(lp);
  wchar_t cls[256];
  if (!GetClassNameW(w, cls, 256) || std::wcscmp(cls, a->cls) != 0) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (a->pid && pid != a->pid) return TRUE;
  if (a->visibleOnly && !IsWindowVisible(w)) return TRUE;
  a->found = w;
  return FALSE;
}

int find(const wchar_t* cls, DWORD timeoutMs, DWORD pid, bool visibleOnly) {
  const DWORD start = GetTickCount();
  FindArgs a{cls, pid, visibleOnly, nullptr};
  while (EnumWindows(findWindow, reinterpret_cast<LPARAM>(&a)), !a.found) {
    if (GetTickCount() - start > timeoutMs) return 3;
    Sleep(50);
  }
  HWND w = a.found;
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  RECT rc{};
  GetClientRect(w, &rc);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  RECT wr{};
  GetWindowRect(w, &wr);
  wchar_t title[512] = L"";
  GetWindowTextW(w, title, 512);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT& work = mi.rcWork;
  std::printf("hwnd=%llu pid=%lu visible=%d client=%ldx%ld origin=%ld,%ld window=%ld,%ld,%ld,%ld exstyle=%lx "
              "owner=%llu work=%ld,%ld,%ld,%ld title=%s\n",
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w)), owner,
              IsWindowVisible(w) ? 1 : 0, rc.right - rc.left, rc.bottom - rc.top, origin.x,
              origin.y, wr.left, wr.top, wr.right, wr.bottom, static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_EXSTYLE)),
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetWindow(w, GW_OWNER))), work.left, work.top,
              work.right, work.bottom, utf8(title).c_str());
  return 0;
}

HWND toHwnd(const wchar_t* s) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(_wcstoui64(s, nullptr, 10))); }

void click(HWND w, int x, int y) {
  const LPARAM pos = MAKELPARAM(x, y);
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, pos);
  SendMessageW(w, WM_LBUTTONUP, 0, pos);
}

int waitProcess(DWORD pid, DWORD timeoutMs) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return 0;  // already gone
  const DWORD r = WaitForSingleObject(h, timeoutMs);
  CloseHandle(h);
  return r == WAIT_OBJECT_0 ? 0 : 3;
}

int stats(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!h) return 1;
  PROCESS_MEMORY_COUNTERS mem{};
  mem.cb = sizeof(mem);
  const bool ok = GetProcessMemoryInfo(h, &mem, sizeof(mem));
  CloseHandle(h);
  if (!ok) return 1;
  std::printf("working_set_kb=%llu peak_working_set_kb=%llu\n", static_cast<unsigned long long>(mem.WorkingSetSize / 1024),
              static_cast<unsigned long long>(mem.PeakWorkingSetSize / 1024));
  return 0;
}

int startup(const wchar_t* appData, const wchar_t* localAppData, const wchar_t* exe, const wchar_t* cls) {
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  if (!start(appData, localAppData, exe)) return 2;
  FindArgs a{cls, 0, true, nullptr};
  while (EnumWindows(findWindow, reinterpret_cast<LPARAM>(&a)), !a.found) {
    QueryPerformanceCounter(&t1);
    if (t1.QuadPart - t0.QuadPart > freq.QuadPart * 30) return 3;
    Sleep(1);
  }
  QueryPerformanceCounter(&t1);
  std::printf("ms=%.1f hwnd=%llu\n", double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(freq.QuadPart),
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.found)));
  return 0;
}

struct CountArgs {
  const wchar_t* cls;
  unsigned long n;
};

BOOL CALLBACK countWindow(HWND w, LPARAM lp) {
  auto* a = reinterpret_cast<CountArgs*>(lp);
  wchar_t cls[256];
  if (GetClassNameW(w, cls, 256) && std::wcscmp(cls, a->cls) == 0) ++a->n;
  return TRUE;
}

int count(const wchar_t* cls) {
  CountArgs a{cls, 0};
  EnumWindows(countWindow, reinterpret_cast<LPARAM>(&a));
  std::printf("n=%lu\n", a.n);
  return 0;
}

// Prints a message box's caption and text, then closes it with OK.
void answerBox(HWND box, WPARAM button = IDOK) {
  wchar_t caption[512] = L"", text[4096] = L"";
  GetWindowTextW(box, caption, 512);
  // The box's text is its one static control with text; the icon is a static control too.
  for (HWND child = nullptr; (child = FindWindowExW(box, child, L"Static", nullptr));) {
    if (GetWindowTextW(child, text, 4096) > 0) break;
  }
  std::printf("caption=%s\ntext=%s", utf8(caption).c_str(), utf8(text).c_str());
  PostMessageW(box, WM_COMMAND, button, 0);
}

int messageBox(DWORD pid, DWORD timeoutMs, WPARAM button) {
  const DWORD start = GetTickCount();
  FindArgs a{L"#32770", pid, true, nullptr};
  while (EnumWindows(findWindow, reinterpret_cast<LPARAM>(&a)), !a.found) {
    if (GetTickCount() - start > timeoutMs) return 3;
    Sleep(50);
  }
  answerBox(a.found, button);
  return 0;
}

bool setSuspended(DWORD pid, bool suspended);

// Reads FILE every millisecond until it says a countdown is not started, then stops the process
// for a while, as a busy program stops: as close behind a reset the core stored as a program
// outside it can be.
class StopAtReset {
 public:
  StopAtReset(const wchar_t* file, DWORD pid, DWORD stopMs)
      : thread_([this, file = std::wstring(file), pid, stopMs] {
          while (!done_) {
            HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
              char bytes[4096];
              DWORD n = 0;
              const bool read = ReadFile(h, bytes, sizeof bytes - 1, &n, nullptr);
              CloseHandle(h);
              bytes[read ? n : 0] = 0;
              if (std::strstr(bytes, "\"started\": false")) {
                stopped_ = setSuspended(pid, true);
                Sleep(stopMs);
                setSuspended(pid, false);
                return;
              }
            }
            Sleep(1);
          }
        }) {}
  ~StopAtReset() {
    done_ = true;
    thread_.join();
  }
  bool stopped() const { return stopped_; }

 private:
  std::atomic<bool> done_{false}, stopped_{false};
  std::thread thread_;
};

int answer(const wchar_t* held, const wchar_t* appData, const wchar_t* localAppData, const wchar_t* exe, int argc,
           wchar_t** argv, const wchar_t* stopFile = nullptr, DWORD stopPid = 0, DWORD stopMs = 0) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (std::wcscmp(held, L"-") != 0) {
    file = CreateFileW(held, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "CreateFileW failed: %lu\n", GetLastError());
      return 2;
    }
  }
  std::wstring args;
  for (int i = 0; i < argc; ++i) args += L" \"" + std::wstring(argv[i]) + L"\"";
  PROCESS_INFORMATION pi{};
  int rc = 2;
  if (spawn(appData, localAppData, exe, args, pi)) {
    // Said at once, so a report of a probe that died shows whether the program had started.
    std::printf("started pid=%lu\n", pi.dwProcessId);
    std::fflush(stdout);
    std::optional<StopAtReset> stop;
    if (stopFile) stop.emplace(stopFile, stopPid, stopMs);
    const DWORD begin = GetTickCount();
    bool answered = false;
    rc = 3;
    while (GetTickCount() - begin < 30000) {
      if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        std::printf("%sexit=%lu\n", answered ? "\n" : "", code);
        rc = 0;
        break;
      }
      FindArgs a{L"#32770", pi.dwProcessId, true, nullptr};
      if (!answered && (EnumWindows(findWindow, reinterpret_cast<LPARAM>(&a)), a.found)) {
        answerBox(a.found);
        answered = true;
      }
    }
    if (rc == 3) std::printf("still running after 30 s, box %s\n", answered ? "answered" : "never seen");
    if (stop && stop->stopped()) std::printf("stopped=1\n");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return rc;
}

int burst(const wchar_t* appData, const wchar_t* localAppData, const wchar_t* exe, int count, wchar_t** tails) {
  constexpr DWORD kLimitMs = 120000;
  std::vector<PROCESS_INFORMATION> started;
  for (int i = 0; i < count; ++i) {
    PROCESS_INFORMATION pi{};
    if (!spawn(appData, localAppData, exe, L" " + std::wstring(tails[i]), pi)) return 2;
    CloseHandle(pi.hThread);
    started.push_back(pi);
  }
  const DWORD begin = GetTickCount();
  std::string codes;
  for (const PROCESS_INFORMATION& pi : started) {
    const DWORD spent = GetTickCount() - begin;
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, spent < kLimitMs ? kLimitMs - spent : 0) == WAIT_OBJECT_0)
      GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    codes += (codes.empty() ? "" : ",") + std::to_string(int(code));
  }
  std::printf("exit=%s\n", codes.c_str());
  return 0;
}

// Suspends or resumes every thread of the process; whether any was.
bool setSuspended(DWORD pid, bool suspended) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int changed = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
      if ((suspended ? SuspendThread(thread) : ResumeThread(thread)) != DWORD(-1)) ++changed;
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
  return changed > 0;
}

int copies(int count, DWORD stallMs, const wchar_t* marker, const wchar_t* appData, const wchar_t* localAppData,
           const wchar_t* exe) {
  constexpr DWORD kLimitMs = 60000;
  std::vector<HANDLE> started;
  std::vector<DWORD> pids;
  for (int i = 0; i < count; ++i) {
    PROCESS_INFORMATION pi{};
    if (!spawn(appData, localAppData, exe, L"", pi)) return 2;
    CloseHandle(pi.hThread);
    started.push_back(pi.hProcess);
    pids.push_back(pi.dwProcessId);
  }
  if (stallMs > 0) {
    HANDLE held = nullptr;
    for (const DWORD begin = GetTickCount(); !(held = OpenMutexW(SYNCHRONIZE, FALSE, marker));) {
      if (GetTickCount() - begin > kLimitMs) return 3;
      Sleep(1);
    }
    CloseHandle(held);
    for (const DWORD pid : pids) setSuspended(pid, true);
    Sleep(stallMs);
    for (const DWORD pid : pids) setSuspended(pid, false);
  }
  const auto runningCount = [&] {
    int n = 0;
    for (HANDLE h : started) n += WaitForSingleObject(h, 0) != WAIT_OBJECT_0;
    return n;
  };
  for (const DWORD begin = GetTickCount(); runningCount() > 1 && GetTickCount() - begin < kLimitMs;) Sleep(50);
  std::string codes;
  for (HANDLE h : started) {
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) GetExitCodeProcess(h, &code);
    CloseHandle(h);
    codes += (codes.empty() ? "" : ",") + std::to_string(int(code));
  }
  std::printf("exit=%s\n", codes.c_str());
  return 0;
}

// Defined by value: in a static link the import library's copy reads as garbage.
constexpr IID kIidAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

VARIANT childVariant(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// A text property as UTF-8; empty when there is none.
template <typename Get>
std::string textOf(Get get) {
  BSTR s = nullptr;
  if (FAILED(get(&s)) || !s) return {};
  std::string out = utf8(std::wstring(s, SysStringLen(s)));
  SysFreeString(s);
  return out;
}

// A VT_I4 property; -1 when there is none.
template <typename Get>
long numberOf(Get get) {
  VARIANT v;
  VariantInit(&v);
  const bool ok = SUCCEEDED(get(&v)) && v.vt == VT_I4;
  const long n = ok ? v.lVal : -1;
  VariantClear(&v);
  return n;
}

IAccessible* clientObject(HWND w) {
  IAccessible* acc = nullptr;
  const HRESULT hr = AccessibleObjectFromWindow(w, DWORD(OBJID_CLIENT), kIidAccessible, reinterpret_cast<void**>(&acc));
  if (FAILED(hr) || !acc) {
    std::fprintf(stderr, "AccessibleObjectFromWindow failed: %08lx\n", static_cast<unsigned long>(hr));
    return nullptr;
  }
  return acc;
}

int accessible(HWND w, const wchar_t* pressName) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* acc = clientObject(w);
  if (!acc) return 1;
  const VARIANT self = childVariant(CHILDID_SELF);
  LONG count = 0;
  acc->get_accChildCount(&count);
  // Wine's frame object answers few questions (not even its role): that there is one is what shows.
  bool hasParent = false;
  IDispatch* parent = nullptr;
  if (SUCCEEDED(acc->get_accParent(&parent)) && parent) {
    IAccessible* frame = nullptr;
    hasParent = SUCCEEDED(parent->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&frame)));
    if (frame) frame->Release();
    parent->Release();
  }
  std::printf("children=%ld role=%ld focus=%ld parent=%d name=%s\n", count,
              numberOf([&](VARIANT* v) { return acc->get_accRole(self, v); }),
              numberOf([&](VARIANT* v) { return acc->get_accFocus(v); }), hasParent ? 1 : 0,
              textOf([&](BSTR* s) { return acc->get_accName(self, s); }).c_str());
  LONG pressed = 0;
  for (LONG i = 1; i <= count; ++i) {
    const VARIANT child = childVariant(i);
    IDispatch* native = nullptr;
    const bool window = acc->get_accChild(child, &native) == S_OK && native;
    if (native) native->Release();
    LONG x = 0, y = 0, cx = 0, cy = 0;
    acc->accLocation(&x, &y, &cx, &cy, child);
    VARIANT hit;
    VariantInit(&hit);
    acc->accHitTest(x + cx / 2, y + cy / 2, &hit);
    const long hitId = hit.vt == VT_I4 ? hit.lVal : hit.vt == VT_DISPATCH ? -2 : -1;
    VariantClear(&hit);
    const std::string name = textOf([&](BSTR* s) { return acc->get_accName(child, s); });
    if (pressName && !pressed && name == utf8(pressName)) pressed = i;
    std::printf("child=%ld\trole=%ld\tstate=%lx\tx=%ld\ty=%ld\tw=%ld\th=%ld\thit=%ld\twindow=%d\taction=%s\tname=%s\tvalue=%s\n",
                i, numberOf([&](VARIANT* v) { return acc->get_accRole(child, v); }),
                static_cast<unsigned long>(numberOf([&](VARIANT* v) { return acc->get_accState(child, v); })), x, y, cx,
                cy, hitId, window ? 1 : 0, textOf([&](BSTR* s) { return acc->get_accDefaultAction(child, s); }).c_str(),
                name.c_str(), textOf([&](BSTR* s) { return acc->get_accValue(child, s); }).c_str());
  }
  int rc = 0;
  if (pressName) {
    // The action's result is the answer; only a missing child is the probe's failure.
    const HRESULT hr = pressed ? acc->accDoDefaultAction(childVariant(pressed)) : E_INVALIDARG;
    std::printf("pressed=%08lx\n", static_cast<unsigned long>(hr));
    rc = pressed ? 0 : 1;
  }
  acc->Release();
  return rc;
}

int childObject(HWND parent, const wchar_t* cls, bool shown, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  HWND child = nullptr;
  while (!(child = FindWindowExW(parent, nullptr, cls, nullptr)) || (IsWindowVisible(child) != FALSE) != shown) {
    if (GetTickCount() - start >= timeoutMs) return 3;
    Sleep(20);
  }
  std::printf("hwnd=%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(child)));
  if (!shown) {
    std::printf("\n");
    return 0;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* acc = clientObject(child);
  if (!acc) {
    std::printf("\n");
    return 1;
  }
  const VARIANT self = childVariant(CHILDID_SELF);
  std::printf("\trole=%ld\tstate=%lx\tname=%s\tvalue=%s\n", numberOf([&](VARIANT* v) { return acc->get_accRole(self, v); }),
              static_cast<unsigned long>(numberOf([&](VARIANT* v) { return acc->get_accState(self, v); })),
              textOf([&](BSTR* t) { return acc->get_accName(self, t); }).c_str(),
              textOf([&](BSTR* t) { return acc->get_accValue(self, t); }).c_str());
  acc->Release();
  return 0;
}

DWORD eventsStart = 0;

void CALLBACK onWinEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_CLIENT) return;
  std::printf("ms=%lu event=%lx child=%ld\n", GetTickCount() - eventsStart, event, child);
  std::fflush(stdout);
}

// Delivers the hook's events until `until` ms after eventsStart.
void pumpEvents(DWORD until) {
  while (GetTickCount() - eventsStart < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
}

int winEvents(HWND w, DWORD beforeMs, DWORD afterMs) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_VALUECHANGE, nullptr, onWinEvent, pid, 0,
                                       WINEVENT_OUTOFCONTEXT);
  if (!hook) return 1;
  eventsStart = GetTickCount();
  pumpEvents(beforeMs);
  std::printf("asked ms=%lu\n", GetTickCount() - eventsStart);
  std::fflush(stdout);
  IAccessible* acc = clientObject(w);
  if (acc) {
    // The window knows a client asked: what it announces from now on is heard.
    std::printf("ready ms=%lu\n", GetTickCount() - eventsStart);
    std::fflush(stdout);
    pumpEvents(beforeMs + afterMs);
  }
  UnhookWinEvent(hook);
  if (acc) acc->Release();
  return acc ? 0 : 1;
}

}  // namespace

// Ends every other process whose program file's name starts with `prefix`, windows or none (a copy
// still waiting to start leaves none to find); 0 when each that was found ended.
int killAll(const wchar_t* prefix) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const size_t n = std::wcslen(prefix);
  int failed = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId() || _wcsnicmp(entry.szExeFile, prefix, n) != 0) continue;
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!h) continue;  // gone meanwhile
    if (!TerminateProcess(h, 1) || WaitForSingleObject(h, 5000) != WAIT_OBJECT_0) ++failed;
    CloseHandle(h);
  }
  CloseHandle(snapshot);
  return failed == 0 ? 0 : 1;
}

int awaitPointer(RECT r, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  POINT p{};
  for (;;) {
    const bool inside = GetCursorPos(&p) && PtInRect(&r, p);
    if (inside || GetTickCount() - start > timeoutMs) {
      std::printf("x=%ld y=%ld\n", p.x, p.y);
      return inside ? 0 : 3;
    }
    Sleep(20);
  }
}

int handOver(const wchar_t* windowClass, const wchar_t* text) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = windowClass;
  RegisterClassExW(&wc);
  const HWND self = CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  const HWND controller = FindWindowW(L"Quorvell1400ControllerClean", nullptr);
  if (!self || !controller) return 2;
  std::string bytes = utf8(text);
  constexpr ULONG_PTR kCommandTag = 0x51564331;
  COPYDATASTRUCT data{kCommandTag, DWORD(bytes.size()), bytes.data()};
  DWORD_PTR taken = 0;
  if (!SendMessageTimeoutW(controller, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&data),
                           SMTO_ABORTIFHUNG, 5000, &taken))
    return 3;
  std::printf("taken=%llu\n", static_cast<unsigned long long>(taken));
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring cmd = argv[1];
  if (cmd == L"launch" && argc >= 5) return launch(argv[2], argv[3], argv[4], argc - 5, argv + 5);
  if (cmd == L"launch-together" && argc == 6) return launchTogether(argv[2], argv[3], argv[4], argv[5]);
  if (cmd == L"launch-holding" && argc == 7)
    return launchHolding(argv[2], std::wcstoul(argv[3], nullptr, 10), argv[4], argv[5], argv[6]);
  if (cmd == L"find" && argc == 6)
    return find(argv[2], std::wcstoul(argv[3], nullptr, 10), std::wcstoul(argv[4], nullptr, 10),
                std::wstring(argv[5]) == L"visible");
  if (cmd == L"close" && argc == 3) return PostMessageW(toHwnd(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
  if (cmd == L"wait" && argc == 4) return waitProcess(std::wcstoul(argv[2], nullptr, 10), std::wcstoul(argv[3], nullptr, 10));
  if (cmd == L"click" && argc == 5) {
    click(toHwnd(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]));
    return 0;
  }
  if (cmd == L"clicks" && argc == 8) {
    const DWORD start = GetTickCount(), ms = std::wcstoul(argv[7], nullptr, 10);
    for (int i = 0; GetTickCount() - start < ms; ++i)
      click(toHwnd(argv[2]), _wtoi(argv[i % 2 ? 5 : 3]), _wtoi(argv[i % 2 ? 6 : 4]));
    return 0;
  }
  if (cmd == L"killall" && argc == 3) return killAll(argv[2]);
  if (cmd == L"kill" && argc == 3) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, std::wcstoul(argv[2], nullptr, 10));
    if (!h) return 1;
    const BOOL ok = TerminateProcess(h, 1);
    CloseHandle(h);
    return ok ? 0 : 1;
  }
  if (cmd == L"alpha" && argc == 3) {
    const HWND w = toHwnd(argv[2]);
    BYTE alpha = 255;
    DWORD flags = 0;
    if (!(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED) || !GetLayeredWindowAttributes(w, nullptr, &alpha, &flags) ||
        !(flags & LWA_ALPHA))
      alpha = 255;
    std::printf("alpha=%u\n", unsigned(alpha));
    return 0;
  }
  if (cmd == L"suspend" && argc == 3) return setSuspended(std::wcstoul(argv[2], nullptr, 10), true) ? 0 : 1;
  if (cmd == L"handover" && argc == 4) return handOver(argv[2], argv[3]);
  if (cmd == L"resume" && argc == 3) return setSuspended(std::wcstoul(argv[2], nullptr, 10), false) ? 0 : 1;
  if (cmd == L"stats" && argc == 3) return stats(std::wcstoul(argv[2], nullptr, 10));
  if (cmd == L"count" && argc == 3) return count(argv[2]);
  if (cmd == L"startup" && argc == 6) return startup(argv[2], argv[3], argv[4], argv[5]);
  if (cmd == L"move" && argc == 5)
    return SetWindowPos(toHwnd(argv[2]), nullptr, _wtoi(argv[3]), _wtoi(argv[4]), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  if (cmd == L"show" && argc == 4) return (ShowWindow(toHwnd(argv[2]), _wtoi(argv[3])), 0);
  if (cmd == L"dpichanged" && argc == 4) {
    const WORD dpi = WORD(_wtoi(argv[3]));
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(toHwnd(argv[2]), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0, SMTO_ABORTIFHUNG, 5000, &result)
               ? 0
               : 3;
  }
  if (cmd == L"broadcast" && argc == 4) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(HWND_BROADCAST, std::wcstoul(argv[2], nullptr, 10), std::wcstoul(argv[3], nullptr, 10),
                               0, SMTO_ABORTIFHUNG, 5000, &result)
               ? 0
               : 3;
  }
  if (cmd == L"post" && argc == 6)
    return PostMessageW(toHwnd(argv[2]), UINT(std::wcstoul(argv[3], nullptr, 0)), WPARAM(_wcstoui64(argv[4], nullptr, 0)),
                        LPARAM(_wcstoi64(argv[5], nullptr, 0)))
               ? 0
               : 1;
  if (cmd == L"ping" && argc == 4) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(toHwnd(argv[2]), WM_NULL, 0, 0, SMTO_NORMAL, std::wcstoul(argv[3], nullptr, 10), &result)
               ? 0
               : 3;
  }
  if (cmd == L"pointer" && argc == 7)
    return awaitPointer({_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5])},
                        std::wcstoul(argv[6], nullptr, 10));
  if (cmd == L"foreground" && argc == 4) {
    // Waits, bounded, until the window has the foreground: 0 once it has, 1 when it never had.
    const HWND w = toHwnd(argv[2]);
    const DWORD start = GetTickCount(), ms = std::wcstoul(argv[3], nullptr, 10);
    HWND front = nullptr;
    while ((front = GetForegroundWindow()) != w) {
      if (GetTickCount() - start > ms) {
        wchar_t cls[128] = L"";
        if (front) GetClassNameW(front, cls, 128);
        std::printf("foreground: %llu %ls\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(front)), cls);
        return 1;
      }
      Sleep(50);
    }
    return 0;
  }
  if (cmd == L"answer" && argc >= 6) return answer(argv[2], argv[3], argv[4], argv[5], argc - 6, argv + 6);
  if (cmd == L"answer-stopping" && argc >= 8)
    return answer(L"-", argv[5], argv[6], argv[7], argc - 8, argv + 8, argv[2], std::wcstoul(argv[3], nullptr, 10),
                  std::wcstoul(argv[4], nullptr, 10));
  if (cmd == L"burst" && argc >= 6) return burst(argv[2], argv[3], argv[4], argc - 5, argv + 5);
  if (cmd == L"copies" && argc == 8)
    return copies(_wtoi(argv[2]), std::wcstoul(argv[3], nullptr, 10), argv[4], argv[5], argv[6], argv[7]);
  if (cmd == L"access" && (argc == 3 || argc == 4)) return accessible(toHwnd(argv[2]), argc == 4 ? argv[3] : nullptr);
  if (cmd == L"child" && argc == 6)
    return childObject(toHwnd(argv[2]), argv[3], std::wstring(argv[4]) == L"shown", std::wcstoul(argv[5], nullptr, 10));
  if (cmd == L"events" && argc == 5)
    return winEvents(toHwnd(argv[2]), std::wcstoul(argv[3], nullptr, 10), std::wcstoul(argv[4], nullptr, 10));
  if (cmd == L"msgbox" && (argc == 4 || argc == 5))
    return messageBox(std::wcstoul(argv[2], nullptr, 10), std::wcstoul(argv[3], nullptr, 10),
                      argc == 5 ? std::wcstoul(argv[4], nullptr, 10) : IDOK);
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
