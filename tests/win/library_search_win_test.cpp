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

}  // namespace
}  // namespace qv
