// The host's command line and the removal of its installation, natively.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/local_time.h"
#include "core/ui/system.h"
#include "host/setup/arguments.h"
#include "host/setup/removal.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Checks two halves of the host's start-up and removal: text in, request or deadline out, and
// installed files off the disk. The splitting, deadline and parsing tests are tables without
// shared state, and the current time is passed in, so results do not depend on the day of the run.
// The removal tests use real files under a temporary root: a test prepares the folder, lets
// removeInstalledFiles fill the report, then checks report, disk and the text from removalMessage.
TEST(SplitCommandLine, SplitsAsWindowsProgramsDo) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  };
  // A quote switches grouping on and off even inside a word, so a"b c"d is the one argument ab cd.
  // A quoted nothing is an argument, while a blank line gives none.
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

TEST(CommandDeadline, ALengthEndsOnAWholeSecondNeverEarly) {
  const struct {
    CountdownCommand command;
    // A length is added to now and rounded up to a multiple of 1000 ms: 1'000'000'000'001 +
    // 1'500'000 = 1'000'001'500'001 becomes 1'000'001'501'000, while an exact sum stays. Below
    // zero it still goes up: -1'500 + 1'000 = -500 gives 0, not -1'000. An Until deadline comes
    // back unchanged.
    int64_t now, want;
  } cases[] = {
      {{CommandKind::For, 1'500'000}, 1'000'000'000'001, 1'000'001'501'000},
      {{CommandKind::For, 1'500'000}, 1'000'000'000'999, 1'000'001'501'000},
      {{CommandKind::For, 1'500'000}, 1'000'000'000'000, 1'000'001'500'000},
      {{CommandKind::For, 1000}, -1'500, 0},
      {{.kind = CommandKind::Until, .deadline = 1'000'000'000'000}, 999'999'999'999, 1'000'000'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(commandDeadline(c.command, c.now), c.want) << c.now;
}

TEST(ParseHostArguments, NamesTheActionOrTheArgumentItDoesNotKnow) {
  // 2026-12-15 12:00 in the test zone (Europe/Berlin).
  const int64_t now = *fromLocal(LocalTime{2026, 12, 15, 12, 0, 0});
  constexpr int64_t kMin = 60'000, kHour = 60 * kMin, kDay = 24 * kHour;
  // Puts the value in deadline for Until and in lengthMs otherwise, so Pause or Reset carries a
  // zero length. The unused field keeps its default, because whole requests are compared.
  const auto command = [](CommandKind kind, int64_t value = 0) {
    CountdownCommand c{.kind = kind};
    (kind == CommandKind::Until ? c.deadline : c.lengthMs) = value;
    return HostRequest{HostAction::Command, c};
  };
  // A row without a request expects a refusal with exactly this error text; where there is a
  // request, error is not looked at.
  struct Case {
    std::string tail;
    std::optional<HostRequest> request;
    std::string error;
  };
  // Units go from large to small, once each, in lower case: 1h30m is 5'400'000 ms, 30m1h is
  // refused. 9999 days is the longest length accepted, and a number too big for 64 bits is out of
  // range too, not wrapped. A deadline equal to now is already past. Unquoted, 2026-12-31 18:00 is
  // two arguments, and the bad value is reported before the leftover. now + 9999 days reads 13:00
  // instead of 12:00, since May has summer time.
  const Case cases[] = {
      {"", HostRequest{}, ""},
      {"   ", HostRequest{}, ""},
      {"--uninstall", HostRequest{HostAction::Uninstall, {}}, ""},
      {"\"--uninstall\"", HostRequest{HostAction::Uninstall, {}}, ""},
      {"--help", HostRequest{HostAction::Help, {}}, ""},
      {"-h", HostRequest{HostAction::Help, {}}, ""},
      {"/?", HostRequest{HostAction::Help, {}}, ""},
      {"--Uninstall", std::nullopt, "未知参数：--Uninstall"},
      {"--remove", std::nullopt, "未知参数：--remove"},
      {"uninstall", std::nullopt, "未知参数：uninstall"},
      {"\"\"", std::nullopt, "未知参数："},
      {"--uninstall --help", std::nullopt, "多余的参数：--help"},
      {"--help extra", std::nullopt, "多余的参数：extra"},
      // Countdown commands.
      {"--for 25m", command(CommandKind::For, 25 * kMin), ""},
      {"--for 2h", command(CommandKind::For, 2 * kHour), ""},
      {"--for 1d", command(CommandKind::For, kDay), ""},
      {"--for 90s", command(CommandKind::For, 90'000), ""},
      {"--for 1h30m", command(CommandKind::For, 90 * kMin), ""},
      {"--for 1d2h3m4s", command(CommandKind::For, kDay + 2 * kHour + 3 * kMin + 4000), ""},
      {"--for 9999d", command(CommandKind::For, 9999 * kDay), ""},
      {"--for 0h1s", command(CommandKind::For, 1000), ""},
      {"--for", std::nullopt, "--for 后面缺少值"},
      {"--for 0m", std::nullopt, "时长必须大于零：0m"},
      {"--for 10000d", std::nullopt, "时长超出范围：10000d（最长 9999 天）"},
      {"--for 9999d1s", std::nullopt, "时长超出范围：9999d1s（最长 9999 天）"},
      {"--for 99999999999999999999999h", std::nullopt, "时长超出范围：99999999999999999999999h（最长 9999 天）"},
      {"--for 30m1h", std::nullopt, "无法识别的时长：30m1h（例如 25m、2h、1d、90s、1h30m）"},
      {"--for 1h1h", std::nullopt, "无法识别的时长：1h1h（例如 25m、2h、1d、90s、1h30m）"},
      {"--for 25", std::nullopt, "无法识别的时长：25（例如 25m、2h、1d、90s、1h30m）"},
      {"--for m", std::nullopt, "无法识别的时长：m（例如 25m、2h、1d、90s、1h30m）"},
      {"--for -5m", std::nullopt, "无法识别的时长：-5m（例如 25m、2h、1d、90s、1h30m）"},
      {"--for 5M", std::nullopt, "无法识别的时长：5M（例如 25m、2h、1d、90s、1h30m）"},
      {"--for \"\"", std::nullopt, "无法识别的时长：（例如 25m、2h、1d、90s、1h30m）"},
      {"--for 5m --pause", std::nullopt, "多余的参数：--pause"},
      {"--until \"2026-12-31 18:00\"", command(CommandKind::Until, *fromLocal(LocalTime{2026, 12, 31, 18, 0, 0})), ""},
      {"--until \"2026-12-15 12:00:01\"", command(CommandKind::Until, now + 1000), ""},
      {"--until \"2026-12-15 12:00\"", std::nullopt, "截止时间已经过去：2026-12-15 12:00"},
      {"--until \"2026-12-31\"", std::nullopt,
       "无法识别的截止时间：2026-12-31（应为 YYYY-MM-DD HH:MM 或 YYYY-MM-DD HH:MM:SS）"},
      {"--until \"2026-02-30 18:00\"", std::nullopt,
       "无法识别的截止时间：2026-02-30 18:00（应为 YYYY-MM-DD HH:MM 或 YYYY-MM-DD HH:MM:SS）"},
      {"--until 2026-12-31 18:00", std::nullopt,
       "无法识别的截止时间：2026-12-31（应为 YYYY-MM-DD HH:MM 或 YYYY-MM-DD HH:MM:SS）"},
      {"--until", std::nullopt, "--until 后面缺少值"},
      // The clocks go from 02:00 to 03:00 that night; a length and a local time share one limit.
      {"--until \"2027-03-28 02:30\"", std::nullopt,
       "本地时间 2027-03-28 02:30:00 不存在（夏令时开始时时钟向前拨，跳过了这段时间）"},
      {"--until \"2054-05-01 13:00\"", command(CommandKind::Until, now + 9999 * kDay), ""},
      {"--until \"2054-05-01 13:00:01\"", std::nullopt, "截止时间太远：2054-05-01 13:00:01（最多 9999 天之后）"},
      {"--until \"3000-01-01 00:00\"", std::nullopt, "截止时间太远：3000-01-01 00:00（最多 9999 天之后）"},
      {"--pause", command(CommandKind::Pause), ""},
      {"--resume", command(CommandKind::Resume), ""},
      {"--reset", command(CommandKind::Reset), ""},
      {"--compact", command(CommandKind::Compact), ""},
      {"--pause now", std::nullopt, "多余的参数：now"},
  };
  for (const Case& c : cases) {
    const auto got = parseHostArguments(c.tail, now);
    if (c.request) {
      ASSERT_TRUE(got) << c.tail << ": " << got.error().message();
      EXPECT_EQ(*got, *c.request) << c.tail;
    } else {
      ASSERT_FALSE(got) << c.tail;
      EXPECT_EQ(got.error().message(), c.error) << c.tail;
    }
  }
  // Holds the help text to the options accepted above. The list is written by hand, so a new
  // option is covered once it is added here.
  for (const char* option : {"--uninstall", "--help", "--for", "--until", "--pause", "--resume", "--reset", "--compact"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; the remove_all below
    // clears what an aborted run with the same id left behind.
    root = fs::temp_directory_path() / ("qv_removal_" + std::to_string(getpid()));
    fs::remove_all(root);
    folder = root / "Quorvell";
    fs::create_directories(folder);
    report.userData = root / "QuorvellFinal" / "countdown.json";
  }
  void TearDown() override { fs::remove_all(root); }

  // The parent folder must exist already: ofstream does not create it, and a failed open passes
  // silently here.
  void touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path root, folder;
  RemovalReport report;
};

TEST_F(RemovalTest, DeletesEveryFileTheHostWritesAndThenTheFolder) {
  for (const std::string& name : installedFileNames()) touch(folder / name);
  removeInstalledFiles(folder, report);
  EXPECT_TRUE(report.ok());
  EXPECT_FALSE(fs::exists(folder));
  // The extra entry is the folder itself, and it comes last because a directory can be removed
  // only once it is empty.
  ASSERT_EQ(report.removed.size(), installedFileNames().size() + 1);
  EXPECT_EQ(report.removed.back(), folder);
  EXPECT_TRUE(report.kept.empty());
  const std::string text = removalMessage(report);
  EXPECT_EQ(text.rfind("Quorvell 已卸载。", 0), 0u) << text;
  EXPECT_NE(text.find(folder.string()), std::string::npos) << text;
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
  // kept names top-level entries, so mine stands for the notes.txt inside it. The comparison
  // depends on order, although a directory listing guarantees none.
  EXPECT_EQ(report.kept, (std::vector<fs::path>{folder / "Quorvell.exe", folder / "mine"}));
  EXPECT_NE(removalMessage(report).find("不属于 Quorvell 的文件已保留"), std::string::npos);
}

TEST_F(RemovalTest, AnItemThatCannotBeDeletedIsAFailureNamingItsPath) {
  for (const std::string& name : installedFileNames()) touch(folder / name);
  // A non-empty folder where the side file belongs cannot be removed as a file is.
  const fs::path side = folder / "Quorvell_core_1.4.00_deadline.exe.sha256";
  // touch made a regular file of this name, and a directory cannot be created over it. The file
  // put inside makes the deletion fail, as an empty directory would go.
  fs::remove(side);
  fs::create_directories(side);
  touch(side / "inside");
  removeInstalledFiles(folder, report);
  ASSERT_FALSE(report.ok());
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].what, side.string());
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_TRUE(report.kept.empty()) << "the failed item is not reported twice";
  // One failure does not keep the other files from being deleted.
  EXPECT_FALSE(fs::exists(folder / "addon1400.json"));
  const std::string text = removalMessage(report);
  EXPECT_EQ(text.rfind("Quorvell 未能完全卸载。", 0), 0u) << text;
  EXPECT_NE(text.find("无法删除：" + side.string()), std::string::npos) << text;
}

TEST_F(RemovalTest, CountdownDataIsSaidToBeKeptOnlyWhenThereIsSome) {
  // Runs once, before the data exists. The report stays the same for both messages, so
  // removalMessage itself has to look whether the file is there.
  removeInstalledFiles(folder, report);
  for (const bool exists : {false, true}) {
    if (exists) {
      fs::create_directories(report.userData.parent_path());
      touch(report.userData);
    }
    const std::string text = removalMessage(report);
    EXPECT_EQ(text.find("倒计时数据已保留") != std::string::npos, exists) << text;
    EXPECT_EQ(text.find(report.userData.string()) != std::string::npos, exists) << text;
  }
}

TEST_F(RemovalTest, NothingInstalledIsNoFailure) {
  // SetUp made the folder, and a folder that is deleted is itself listed in report.removed, so it
  // must be gone beforehand for that list to stay empty.
  fs::remove(folder);
  removeInstalledFiles(folder, report);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(report.removed.empty());
  EXPECT_NE(removalMessage(report).find("没有找到已安装的文件"), std::string::npos);
}

}  // namespace
}  // namespace qv
