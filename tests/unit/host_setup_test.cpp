// The host's command line and the removal of its installation, natively.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ui/system.h"
#include "host/setup/arguments.h"
#include "host/setup/removal.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(SplitCommandLine, SplitsAsWindowsProgramsDo) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"--uninstall", {"--uninstall"}},
      {"  --help\t x ", {"--help", "x"}},
      {"\"--uninstall\"", {"--uninstall"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"C:\\dir\\x.exe", {"C:\\dir\\x.exe"}},
      {"\"C:\\Program Files\\x.exe\" --y", {"C:\\Program Files\\x.exe", "--y"}},
      {"a\\\\\"b c\"", {"a\\b c"}},        // 2n backslashes before a quote: n, and the quote groups
      {"a\\\"b", {"a\"b"}},               // 2n+1: n and a literal quote
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"a\"\"b\"", {"a\"b"}},           // "" inside quotes is one quote
      {"a\\\\b", {"a\\\\b"}},             // backslashes not before a quote are literal
      {"\"unclosed arg", {"unclosed arg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(SplitCommandLine, GivesBackWhatTheCoreQuotes) {
  const std::vector<std::string> args = {"plain", "with space", "quote\"inside", "trailing\\", "C:\\a b\\", "", "\\\"x"};
  std::string line;
  for (const std::string& a : args) line += quoteWindowsArg(a) + " ";
  EXPECT_EQ(splitCommandLine(line), args);
}

TEST(ParseHostArguments, NamesTheActionOrTheArgumentItDoesNotKnow) {
  struct Case {
    std::string tail;
    std::optional<HostAction> action;
    std::string error;
  };
  const Case cases[] = {
      {"", HostAction::Start, ""},
      {"   ", HostAction::Start, ""},
      {"--uninstall", HostAction::Uninstall, ""},
      {"\"--uninstall\"", HostAction::Uninstall, ""},
      {"--help", HostAction::Help, ""},
      {"-h", HostAction::Help, ""},
      {"/?", HostAction::Help, ""},
      {"--Uninstall", std::nullopt, "未知参数：--Uninstall"},
      {"--remove", std::nullopt, "未知参数：--remove"},
      {"uninstall", std::nullopt, "未知参数：uninstall"},
      {"\"\"", std::nullopt, "未知参数："},
      {"--uninstall --help", std::nullopt, "多余的参数：--help"},
      {"--help extra", std::nullopt, "多余的参数：extra"},
  };
  for (const Case& c : cases) {
    const auto got = parseHostArguments(c.tail);
    if (c.action) {
      ASSERT_TRUE(got) << c.tail << ": " << got.error().message();
      EXPECT_EQ(*got, *c.action) << c.tail;
    } else {
      ASSERT_FALSE(got) << c.tail;
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
  EXPECT_NE(usageText().find("--uninstall"), std::string::npos);
  EXPECT_NE(usageText().find("--help"), std::string::npos);
}

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qv_removal_" + std::to_string(getpid()));
    fs::remove_all(root);
    folder = root / "Quorvell";
    fs::create_directories(folder);
    report.userData = root / "QuorvellFinal" / "countdown.json";
  }
  void TearDown() override { fs::remove_all(root); }

  void touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path root, folder;
  RemovalReport report;
};

TEST_F(RemovalTest, DeletesEveryFileTheHostWritesAndThenTheFolder) {
  for (const std::string& name : installedFileNames()) touch(folder / name);
  removeInstalledFiles(folder, report);
  EXPECT_TRUE(report.ok());
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_EQ(report.removed.size(), installedFileNames().size() + 1);
  EXPECT_EQ(report.removed.back(), folder);
  EXPECT_TRUE(report.kept.empty());
  const std::string text = removalMessage(report);
  EXPECT_EQ(text.rfind("Quorvell 已卸载。", 0), 0u) << text;
  EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
  EXPECT_NE(text.find(report.userData.string()), std::string::npos) << text;
}

TEST_F(RemovalTest, KeepsWhatTheHostDidNotWriteAndTheFolderWithIt) {
  touch(folder / "Quorvell_core_1.4.00_deadline.exe");
  touch(folder / "Quorvell.exe");  // a user may have put the host itself here
  fs::create_directories(folder / "mine");
  touch(folder / "mine" / "notes.txt");
  removeInstalledFiles(folder, report);
  EXPECT_TRUE(report.ok());
  EXPECT_FALSE(fs::exists(folder / "Quorvell_core_1.4.00_deadline.exe"));
  EXPECT_TRUE(fs::exists(folder / "Quorvell.exe"));
  EXPECT_TRUE(fs::exists(folder / "mine" / "notes.txt"));
  EXPECT_EQ(report.kept, (std::vector<fs::path>{folder / "Quorvell.exe", folder / "mine"}));
  EXPECT_NE(removalMessage(report).find("不属于 Quorvell 的文件已保留"), std::string::npos);
}

TEST_F(RemovalTest, AnItemThatCannotBeDeletedIsAFailureNamingItsPath) {
  for (const std::string& name : installedFileNames()) touch(folder / name);
  // A non-empty folder where the side file belongs cannot be removed as a file is.
  const fs::path side = folder / "Quorvell_core_1.4.00_deadline.exe.sha256";
  fs::remove(side);
  fs::create_directories(side);
  touch(side / "inside");
  removeInstalledFiles(folder, report);
  ASSERT_FALSE(report.ok());
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].what, side.string());
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_TRUE(report.kept.empty()) << "the failed item is not reported twice";
  EXPECT_FALSE(fs::exists(folder / "addon1400.json"));
  const std::string text = removalMessage(report);
  EXPECT_EQ(text.rfind("Quorvell 未能完全卸载。", 0), 0u) << text;
  EXPECT_NE(text.find("无法删除：" + side.string()), std::string::npos) << text;
}

TEST_F(RemovalTest, NothingInstalledIsNoFailure) {
  fs::remove(folder);
  removeInstalledFiles(folder, report);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.removed.empty());
  EXPECT_NE(removalMessage(report).find("没有找到已安装的文件"), std::string::npos);
}

}  // namespace
}  // namespace qv
