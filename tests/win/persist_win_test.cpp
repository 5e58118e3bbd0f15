// The Windows side of countdown.json: a UTF-8 APPDATA with non-ASCII characters, and a save that
// replaces an existing file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/model/shared.h"
#include "core/persist/config.h"
#include "common/files.h"

namespace qv {
namespace {

TEST(PersistWin, SaveReplacesTheFileUnderAUnicodeFolder) {
  const auto dir = std::filesystem::temp_directory_path() / L"qv_\u5012\u8ba1\u65f6";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(_wputenv_s(L"APPDATA", dir.c_str()), 0);
  initConfig();
  EXPECT_EQ(pathOf(configPath), dir / L"QuorvellFinal" / L"countdown.json");
  st = defaultState();
  st.Days = 1;
  ASSERT_TRUE(writeConfig(st));
  st.Days = 2;
  ASSERT_TRUE(writeConfig(st));  // over the existing file
  loadState();
  EXPECT_EQ(st.Days, 2);
  EXPECT_FALSE(std::filesystem::exists(pathOf(configPath + ".tmp")));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
