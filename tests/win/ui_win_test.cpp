// The autostart command against the real argument parser and the real registry tool.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ui/system.h"
#include "core/ui/system_win32.h"
#include "common/wide_win32.h"

namespace qv {
namespace {

std::vector<std::wstring> parseCommandLine(const std::wstring& line) {
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &n);
  std::vector<std::wstring> out(argv, argv + (argv ? n : 0));
  LocalFree(argv);
  return out;
}

TEST(AutoStartWin, QuotedArgumentsSurviveTheSystemParser) {
  const std::vector<std::string> args = {
      "", "plain", "two words", "tab\there", "end\\", "C:\\a b\\", "say \"hi\"", "a\\\"b", "a\\\\\"b\\\\",
      "\"C:\\Program Files\\Quorvell\\Quorvell_core.exe\"", "中文 路径\\",
  };
  const std::string program = "C:\\Program Files\\x\\reg.exe";
  const std::vector<std::wstring> parsed = parseCommandLine(u16(windowsCommandLine(program, args)));
  ASSERT_EQ(parsed.size(), args.size() + 1);
  EXPECT_EQ(parsed[0], u16(program));
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(parsed[i + 1], u16(args[i])) << args[i];
}

TEST(AutoStartWin, RegistryToolLivesInTheSystemFolder) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(dir, MAX_PATH), 0u);
  EXPECT_EQ(registryToolPath(), std::wstring(dir) + L"\\reg.exe");
  EXPECT_NE(GetFileAttributesW(registryToolPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

std::optional<std::wstring> runValue() {
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  wchar_t data[1024];
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"QuorvellFinal", RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(data);
}

TEST(AutoStartWin, AddStoresTheQuotedProgramPathAndDeleteRemovesIt) {
  setAutoStartRegistry(true);
  const auto added = runValue();
  ASSERT_TRUE(added);
  EXPECT_EQ(*added, L"\"" + programPath() + L"\"");
  EXPECT_NE(programPath().find(L"ui_win_test"), std::wstring::npos);

  setAutoStartRegistry(false);
  EXPECT_FALSE(runValue());
}

TEST(AutoStartWin, TasksRunInTheBackgroundAndAreJoinedAtTheEnd) {
  startAutoStartTask(true);
  joinAutoStartTasks();
  EXPECT_TRUE(runValue());
  startAutoStartTask(false);
  joinAutoStartTasks();
  EXPECT_FALSE(runValue());
}

}  // namespace
}  // namespace qv
