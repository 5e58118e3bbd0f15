// The autostart command against the real argument parser and the real registry tool.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/ui/system.h"
#include "core/ui/system_win32.h"
#include "common/wide_win32.h"

namespace qv {
namespace {

// The registry tool of the system behind the seam, as the window wires it.
class AutoStartWin : public ::testing::Test {
 protected:
  // The tests that change autostart write to the current user's real Run key, because the seam is
  // given the real tool here.
  void SetUp() override {
    seam().runRegistryTool = runRegistryTool;
    seam().programPath = [] { return fromU16(programPath()); };
  }
  void TearDown() override { seam() = Seam{}; }
};

// CommandLineToArgvW returns the pointers and their strings in one block, so they are copied out
// before the single LocalFree. If it fails, argv is null and the result is empty.
std::vector<std::wstring> parseCommandLine(const std::wstring& line) {
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
  std::vector<std::wstring> out(argv, argv + (argv ? n : 0));
  LocalFree(argv);
  return out;
}

TEST_F(AutoStartWin, QuotedArgumentsSurviveTheSystemParser) {
  const std::vector<std::string> args = {
      "", "plain", "two words", "tab\there", "end\\", "C:\\a b\\", "say \"hi\"", "a\\\"b", "a\\\\\"b\\\\",
      "\"C:\\Program Files\\Quorvell\\Quorvell_core.exe\"", "中文 路径\\",
  };
  const std::string program = "C:\\Program Files\\x\\reg.exe";
  const std::vector<std::wstring> parsed = parseCommandLine(u16(windowsCommandLine(program, args)));
  // Eleven arguments and the program make twelve; a dropped empty argument would give eleven. The
  // assertion also keeps the indexing below in range.
  ASSERT_EQ(parsed.size(), args.size() + 1);
  EXPECT_EQ(parsed[0], u16(program));
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(parsed[i + 1], u16(args[i])) << args[i];
}

TEST_F(AutoStartWin, RegistryToolLivesInTheSystemFolder) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(dir, MAX_PATH), 0u);
  EXPECT_EQ(registryToolPath(), std::wstring(dir) + L"\\reg.exe");
  EXPECT_NE(GetFileAttributesW(registryToolPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

// Reads the value through the registry API, independently of the tool under test. Any failure
// gives nullopt: a missing value, a type other than REG_SZ, or text too long for the buffer.
std::optional<std::wstring> runValue() {
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  wchar_t data[1024];
  // RegGetValueW counts in bytes, not characters.
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"QuorvellFinal", RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(data);
}

TEST_F(AutoStartWin, AddStoresTheQuotedProgramPathAndDeleteRemovesIt) {
  ASSERT_TRUE(setAutoStartRegistry(true));
  const auto added = runValue();
  ASSERT_TRUE(added);
  EXPECT_EQ(*added, L"\"" + programPath() + L"\"");
  EXPECT_NE(programPath().find(L"ui_win_test"), std::wstring::npos);

  ASSERT_TRUE(setAutoStartRegistry(false));
  EXPECT_FALSE(runValue());
  // The tool's own failure reaches the caller: there is no value left to delete.
  EXPECT_FALSE(setAutoStartRegistry(false));
}

TEST_F(AutoStartWin, TheWorkerRunsInTheBackgroundAndFinishesBeforeItEnds) {
  st.AutoStart = false;
  startAutoStartWorker();
  requestAutoStart(true);
  // Nothing else waits for the worker, so the check below holds only if stopping it completes the
  // pending request first.
  stopAutoStartWorker();
  EXPECT_TRUE(runValue());
  st.AutoStart = true;
  startAutoStartWorker();
  requestAutoStart(false);
  stopAutoStartWorker();
  EXPECT_FALSE(runValue());
}

TEST_F(AutoStartWin, QuickTogglesLeaveTheRegistryAsTheLastOneSaid) {
  seam().requestAutoStart = requestAutoStart;
  st.AutoStart = false;
  startAutoStartWorker();
  // Eleven alternating toggles finish as they began: i = 10 is even, so the last one says true.
  for (int i = 0; i < 11; ++i) setSettingBool("autostart", i % 2 == 0);  // ends switched on
  stopAutoStartWorker();
  EXPECT_TRUE(runValue());
  startAutoStartWorker();
  for (int i = 0; i < 11; ++i) setSettingBool("autostart", i % 2 != 0);  // ends switched off
  stopAutoStartWorker();
  EXPECT_FALSE(runValue());
}

}  // namespace
}  // namespace qv
