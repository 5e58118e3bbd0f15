// The libraries outside the system's known set come from the system folder, never from beside
// the program, even when copies of them lie there.
#include <gtest/gtest.h>
#include <windows.h>

#include <bcrypt.h>
#include <commctrl.h>
#include <dwmapi.h>
#include <mmsystem.h>
#include <uxtheme.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/library_search_win32.h"
#include "host/ui/draw_helpers_win32.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path moduleFile(HMODULE m) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(m, path, MAX_PATH);
  return fs::path(std::wstring(path, n));
}

fs::path systemFolder() {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return fs::path(std::wstring(path, n));
}

struct Library {
  const wchar_t* name;
  std::function<void()> use;  // a first call into the library, which loads it
};

TEST(LibrarySearch, PlantedCopiesBesideTheProgramAreNeverLoaded) {
  const fs::path here = moduleFile(nullptr).parent_path();
  const fs::path standIn = here / "planted_library.dll";
  ASSERT_TRUE(fs::exists(standIn));
  const Library libraries[] = {
      {L"dwmapi.dll", [] { BOOL on = FALSE; DwmIsCompositionEnabled(&on); }},
      {L"uxtheme.dll", [] { IsThemeActive(); }},
      {L"bcrypt.dll", [] {
         BCRYPT_ALG_HANDLE alg = nullptr;
         if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0)
           BCryptCloseAlgorithmProvider(alg, 0);
       }},
      {L"gdiplus.dll", [] { ensureGDIPlus(); }},
      {L"winmm.dll", [] { waveOutGetNumDevs(); }},
      {L"comctl32.dll", [] {
         INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES};
         InitCommonControlsEx(&icc);
       }},
  };
  // Copies and marks left by an earlier run that crashed go first.
  const auto removePlanted = [&] {
    for (const auto& lib : libraries) {
      std::error_code ec;
      fs::remove(here / lib.name, ec);
      fs::remove(here / (std::wstring(lib.name) + L".loaded"), ec);
    }
  };
  removePlanted();
  for (const auto& lib : libraries) {
    ASSERT_EQ(GetModuleHandleW(lib.name), nullptr) << "loaded before the test";
    fs::copy_file(standIn, here / lib.name);
  }

  restrictLibrarySearch();
  for (const auto& lib : libraries) {
    const fs::path planted = here / lib.name;
    lib.use();
    HMODULE loaded = GetModuleHandleW(lib.name);
    ASSERT_NE(loaded, nullptr) << fs::path(lib.name).string() << " was not loaded by its first call";
    EXPECT_EQ(moduleFile(loaded).parent_path(), systemFolder()) << moduleFile(loaded).string();
    EXPECT_FALSE(fs::exists(planted.string() + ".loaded")) << planted.string() << " was loaded";
  }
  removePlanted();
}

struct BoxSearch {
  DWORD pid;
  HWND box = nullptr;
};

BOOL CALLBACK matchBox(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  wchar_t cls[16];
  if (owner != search->pid || !GetClassNameW(w, cls, 16) || std::wstring_view(cls) != L"#32770") return TRUE;
  search->box = w;
  return FALSE;
}

// The text of the message box of process `pid`, which is then closed with OK; empty when none
// opened while the process ran.
std::wstring answerBox(HANDLE process, DWORD pid) {
  for (int i = 0; i < 3000 && WaitForSingleObject(process, 10) == WAIT_TIMEOUT; ++i) {
    BoxSearch search{pid};
    EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
    if (!search.box) continue;
    std::wstring text;
    for (HWND child = GetWindow(search.box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t cls[16], buffer[512];
      if (GetClassNameW(child, cls, 16) && std::wstring_view(cls) == L"Static" && GetWindowTextW(child, buffer, 512))
        text += buffer;
    }
    if (text.empty()) continue;  // found while it is still being made
    PostMessageW(search.box, WM_COMMAND, IDOK, 0);
    return text;
  }
  return {};
}

// Where the system folder cannot give the library, the program ends with a word to the user
// instead of letting the delay-load helper search for it, which would find the planted copy.
TEST(LibrarySearch, ALibraryMissingFromTheSystemFolderIsRefusedNotSearchedFor) {
  const fs::path here = moduleFile(nullptr).parent_path();
  const fs::path folder = fs::temp_directory_path() / ("qv-refusal-" + std::to_string(GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(here / "library_refusal_child.exe", folder / "library_refusal_child.exe");
  fs::copy_file(here / "planted_library.dll", folder / "dwmapi.dll");

  std::wstring command = L"\"" + (folder / "library_refusal_child.exe").wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  const std::wstring text = answerBox(pi.hProcess, pi.dwProcessId);
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);

  EXPECT_EQ(code, kLibraryRefusedExit);
  EXPECT_NE(text.find(L"无法从系统文件夹加载 dwmapi.dll"), std::wstring::npos) << fs::path(text).string();
  EXPECT_FALSE(fs::exists(folder / "dwmapi.dll.loaded")) << "the planted copy was loaded";
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A screen reader's request is work a program may decline: when the system folder cannot give the
// accessibility library, the reader is refused and the program goes on, rather than ending
// inside the message without its shutdown.
TEST(LibrarySearch, AReaderIsRefusedWhenItsLibraryCannotBeLoaded) {
  std::wstring command = L"\"" + (moduleFile(nullptr).parent_path() / "reader_refusal_child.exe").wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  const bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(pi.hProcess, 0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 0u) << (code == kLibraryRefusedExit ? "the program ended inside the reader's request"
                                                       : "the reader was given an object");
}

}  // namespace
}  // namespace qv
