// Started from a folder where copies of system libraries lie beside it, as a downloads folder may
// hold, the host loads none of them and starts as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "contract/names.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

TEST(HostLibraries, LibrariesPlantedBesideTheHostAreNotLoaded) {
  endCores();
  const fs::path folder = fs::temp_directory_path() / ("quorvell-planted-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(winBuildDir() + "/host/Quorvell.exe", folder / "Quorvell.exe");
  const char* names[] = {"dwmapi.dll", "UxTheme.dll", "bcrypt.dll", "gdiplus.dll", "comctl32.dll", "winmm.dll"};
  for (const char* name : names) fs::copy_file(winBuildDir() + "/tests/win/planted_library.dll", folder / name);

  {
    WineApp host((folder / "Quorvell.exe").string());
    ASSERT_TRUE(host.launch());
    const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
    ASSERT_TRUE(core) << "no core window appeared";
    EXPECT_FALSE(host.waitExit(1000)) << "the host ended instead of running beside its core";
    for (const char* name : names)
      EXPECT_FALSE(fs::exists(folder / (std::string(name) + ".loaded"))) << name << " beside the host was loaded";
    ASSERT_TRUE(host.postClose(core->hwnd));
    EXPECT_TRUE(host.waitExit(15000)) << "the host did not end after its core";
  }
  endCores();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qv::e2e
