// `Quorvell.exe --uninstall` and the host's other arguments under Wine: a running installation
// closed and removed, the user's countdown data kept byte for byte, the autostart value removed
// only when it starts the installed core, an item that cannot be deleted reported with its path,
// and an argument error answered with the usage before anything starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/files.h"
#include "contract/names.h"
#include "core/persist/codec.h"
#include "tests/e2e/autostart_value.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

std::string hostExe() { return winBuildDir() + "/host/Quorvell.exe"; }
std::string builtCore() { return winBuildDir() + "/core/Quorvell_core.exe"; }
constexpr char kInstalledCore[] = "Quorvell_core_1.4.00_deadline.exe";

struct Answer {
  std::string caption, text;
  int exitCode = -1;
  // What the probe printed and how it ended, for a failure to show.
  CommandResult probe;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << a.text << "\n[probe ended with status " << a.probe.exitCode << ", printed: \"" << a.probe.out << "\"]";
}

// Runs the host on the folders of `app` with one argument, answers its message box and waits for
// it to end. `held`: a file kept open without sharing meanwhile.
Answer runHost(const WineApp& app, const std::string& argument, const std::string& held = "") {
  auto r = probe("answer " + (held.empty() ? std::string("-") : shellQuote(windowsPath(held))) + " " +
                     shellQuote(windowsPath(app.appData())) + " " + shellQuote(windowsPath(app.localAppData())) + " " +
                     shellQuote(windowsPath(hostExe())) + " " + shellQuote(argument),
                 60);
  std::erase(r.out, '\r');  // the probe's output is in text mode
  Answer a;
  const size_t caption = r.out.find("caption="), text = r.out.find("\ntext="), exit = r.out.rfind("exit=");
  if (caption != std::string::npos && text != std::string::npos) {
    a.caption = r.out.substr(caption + 8, text - caption - 8);
    a.text = r.out.substr(text + 6, (exit == std::string::npos ? r.out.size() : exit - 1) - text - 6);
  }
  if (r.exitCode == 0 && exit != std::string::npos) a.exitCode = std::stoi(r.out.substr(exit + 5));
  a.probe = std::move(r);
  return a;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> contentsBelow(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = readFile(e.path()).value_or("<unreadable>");
  return out;
}

class HostUninstall : public ::testing::Test {
 protected:
  void SetUp() override { endCores(); }
  void TearDown() override {
    endCores();
    deleteAutostartValue();
  }

  // An installation as the host leaves it, without running it: the core, its side file, the
  // add-on settings and the error log; and the user's data beside a backup of it.
  void install(const WineApp& app) {
    const fs::path dir = folder(app);
    fs::create_directories(dir);
    fs::copy_file(builtCore(), dir / kInstalledCore);
    ASSERT_TRUE(writeFile(dir / (std::string(kInstalledCore) + ".sha256"), std::string(64, 'a')));
    ASSERT_TRUE(writeFile(dir / "addon1400.json", "{\n  \"compact_x\": 10,\n  \"compact_y\": 20,\n  \"has_pos\": true\n}"));
    ASSERT_TRUE(writeFile(dir / "addon1400_error.log", "2026-01-01T00:00:00Z x\r\n"));
    const fs::path data = fs::path(app.appData()) / kCoreDataFolder;
    fs::create_directories(data);
    State s{};
    s.Days = 12;
    s.Theme = 3;
    ASSERT_TRUE(writeFile(data / kCoreConfigFile, encodeState(s)));
    ASSERT_TRUE(writeFile(data / "countdown.json.crashbak-20260101-000000", "{}"));
  }
  static fs::path folder(const WineApp& app) { return fs::path(app.localAppData()) / kHostDataFolder; }
};

TEST_F(HostUninstall, ClosesTheRunningCoreAndRemovesTheInstallationAndItsAutostart) {
  WineApp host(hostExe());
  ASSERT_TRUE(host.launch());
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "no core window appeared";
  ASSERT_TRUE(writeFile(folder(host) / "addon1400.json", "{}"));
  ASSERT_TRUE(setAutostartValue(windowsPath((folder(host) / kInstalledCore).string())));

  const Answer a = runHost(host, "--uninstall");
  EXPECT_EQ(a.exitCode, 0) << a;
  EXPECT_EQ(a.caption, "Quorvell 1.4.00");
  EXPECT_TRUE(a.text.starts_with("Quorvell 已卸载。\n")) << a;
  EXPECT_NE(a.text.find("已关闭正在运行的倒计时。"), std::string::npos) << a;
  EXPECT_NE(a.text.find("已删除开机自启动项。"), std::string::npos) << a;
  EXPECT_TRUE(host.waitExit(15000)) << "the host did not end with its core";
  EXPECT_FALSE(findWindowOf(kCoreWindowClass, 0, 0, false)) << "a core still runs";
  EXPECT_FALSE(fs::exists(folder(host))) << "the installation folder is still there";
  EXPECT_TRUE(fs::exists(fs::path(host.appData()) / kCoreDataFolder / kCoreConfigFile)) << "the core did not save";
  EXPECT_TRUE(autostartValueAbsent()) << "the registry tool did not say the value is gone: " << autostartQuery();
}

TEST_F(HostUninstall, KeepsTheCountdownDataByteForByteAndAnotherProgramsAutostart) {
  WineApp app(hostExe());
  install(app);
  const auto userData = contentsBelow(app.appData());
  ASSERT_TRUE(setAutostartValue("C:\\Other\\other.exe"));

  const Answer a = runHost(app, "--uninstall");
  EXPECT_EQ(a.exitCode, 0) << a;
  for (const char* name : {kInstalledCore, "addon1400.json", "addon1400_error.log"})
    EXPECT_NE(a.text.find(windowsPath((folder(app) / name).string())), std::string::npos) << name << "\n" << a;
  EXPECT_EQ(a.text.find("已删除开机自启动项"), std::string::npos) << a;
  EXPECT_FALSE(fs::exists(folder(app)));
  EXPECT_EQ(contentsBelow(app.appData()), userData);
  EXPECT_NE(autostartQuery().find("C:\\Other\\other.exe"), std::string::npos)
      << "the autostart value of another program was removed";
}

TEST_F(HostUninstall, AnItemThatCannotBeDeletedEndsWithAFailureNamingIt) {
  WineApp app(hostExe());
  install(app);
  const auto userData = contentsBelow(app.appData());
  const fs::path held = folder(app) / "addon1400.json";

  const Answer a = runHost(app, "--uninstall", held.string());
  EXPECT_EQ(a.exitCode, 1) << a;
  EXPECT_TRUE(a.text.starts_with("Quorvell 未能完全卸载。\n")) << a;
  EXPECT_NE(a.text.find("无法删除：" + windowsPath(held.string())), std::string::npos) << a;
  EXPECT_TRUE(fs::exists(held));
  EXPECT_FALSE(fs::exists(folder(app) / kInstalledCore)) << "the rest was not removed";
  EXPECT_EQ(contentsBelow(app.appData()), userData);
}

TEST_F(HostUninstall, HelpAndArgumentErrorsAnswerWithTheUsageAndStartNothing) {
  struct Case {
    std::string argument;
    int exitCode;
    std::string textStart;
  };
  const Case cases[] = {
      {"--help", 0, "用法：Quorvell.exe [--uninstall | --help | 倒计时命令]"},
      {"--bogus", 2, "未知参数：--bogus\n\n用法：Quorvell.exe"},
  };
  for (const Case& c : cases) {
    WineApp app(hostExe());
    const Answer a = runHost(app, c.argument);
    EXPECT_EQ(a.exitCode, c.exitCode) << c.argument << ": " << a;
    EXPECT_EQ(a.caption, "Quorvell 1.4.00") << c.argument;
    EXPECT_TRUE(a.text.starts_with(c.textStart)) << c.argument << ": " << a;
    EXPECT_FALSE(fs::exists(folder(app))) << c.argument << ": the host installed something";
    EXPECT_FALSE(findWindowOf(kCoreWindowClass, 0, 0, false)) << c.argument << ": a core started";
  }
}

}  // namespace
}  // namespace qv::e2e
