// The host as a user starts it under Wine: the core installed and shown, one host per session,
// a core that already runs used as it is, and a failed start reported once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "common/files.h"
#include "contract/names.h"
#include "core/persist/codec.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;


std::string hostExe() { return winBuildDir() + "/host/Quorvell.exe"; }
std::string builtCore() { return winBuildDir() + "/core/Quorvell_core.exe"; }

int coreWindowCount() {
  const auto r = probe(std::string("count ") + kCoreWindowClass);
  return r.out.rfind("n=", 0) == 0 ? std::stoi(r.out.substr(2)) : -1;
}

// Every file below a folder with its size and modification time, to see that nothing was written.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> filesBelow(const std::string& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = {e.file_size(), e.last_write_time()};
  return out;
}

class HostStart : public ::testing::Test {
 protected:
  void SetUp() override { endOwnersOf(kCoreWindowClass); }
  void TearDown() override { endOwnersOf(kCoreWindowClass); }
};

// Closes the core window and waits for the host to end with it.
void closeCoreAndHost(const WineApp& host, const WindowInfo& core) {
  ASSERT_TRUE(host.postClose(core.hwnd));
  EXPECT_TRUE(host.waitExit(15000)) << "the host did not end after its core";
}

TEST_F(HostStart, FirstStartInstallsAndShowsTheCore) {
  WineApp host(hostExe());
  ASSERT_TRUE(host.launch());
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "no core window appeared";
  EXPECT_NE(core->pid, host.pid());
  EXPECT_EQ(core->title, "Quorvell");
  const fs::path installed = fs::path(host.localAppData()) / kHostDataFolder / "Quorvell_core_1.4.00_deadline.exe";
  EXPECT_TRUE(readFile(installed) == readFile(builtCore())) << "the installed core differs from the built one";
  EXPECT_TRUE(fs::exists(installed.string() + ".sha256"));
  EXPECT_FALSE(fs::exists(installed.string() + ".new"));
  closeCoreAndHost(host, *core);
}

TEST_F(HostStart, SecondHostBringsTheCoreForwardAndWritesNothing) {
  WineApp first(hostExe());
  ASSERT_TRUE(first.launch());
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core);
  sleepMs(2000);  // past the start-up guard, in which the host shows a hidden core window again
  ASSERT_EQ(probe("show " + std::to_string(core->hwnd) + " 0").exitCode, 0);  // SW_HIDE
  ASSERT_FALSE(findWindowOf(kCoreWindowClass, 0, 0));
  const auto before = filesBelow(first.localAppData());
  const auto beforeRoaming = filesBelow(first.appData());

  WineApp second(hostExe(), first);
  ASSERT_TRUE(second.launch());
  EXPECT_TRUE(second.waitExit(10000)) << "the second host did not end";
  const auto shown = findWindowOf(kCoreWindowClass, 0, 5000);
  ASSERT_TRUE(shown) << "the core window was not shown again";
  EXPECT_EQ(shown->hwnd, core->hwnd);
  EXPECT_EQ(coreWindowCount(), 1);
  EXPECT_EQ(filesBelow(first.localAppData()), before);
  EXPECT_EQ(filesBelow(first.appData()), beforeRoaming);
  EXPECT_FALSE(first.waitExit(0)) << "the first host ended";
  closeCoreAndHost(first, *core);
}

TEST_F(HostStart, ACoreStartedOnItsOwnIsAttachedNotDuplicated) {
  WineApp ownCore(builtCore());
  ASSERT_TRUE(ownCore.launch());
  const auto core = ownCore.findWindow(kCoreWindowClass, 30000);
  ASSERT_TRUE(core);
  WineApp host(hostExe(), ownCore);
  ASSERT_TRUE(host.launch());
  sleepMs(3000);
  EXPECT_FALSE(host.waitExit(0)) << "the host ended instead of attaching";
  EXPECT_EQ(coreWindowCount(), 1);
  EXPECT_FALSE(fs::exists(fs::path(host.localAppData()) / kHostDataFolder))
      << "the host installed a core it did not need";
  ASSERT_TRUE(host.postClose(core->hwnd));
  EXPECT_TRUE(ownCore.waitExit(10000));
  EXPECT_TRUE(host.waitExit(10000)) << "the host did not end with the core it attached to";
}

TEST_F(HostStart, ALaunchThatFailsTwiceIsRepairedOnceAndReportedOnce) {
  WineApp host(hostExe());
  // An unusable core of the right size with an intact side file: trusted, but it cannot start.
  const fs::path dir = fs::path(host.localAppData()) / kHostDataFolder;
  fs::create_directories(dir);
  const auto core = readFile(builtCore());
  ASSERT_TRUE(core);
  const fs::path installed = dir / "Quorvell_core_1.4.00_deadline.exe";
  ASSERT_TRUE(writeFile(installed, std::string(core->size(), '\0')));
  const auto digest = run("sha256sum " + shellQuote(builtCore()) + " | cut -c1-64");
  ASSERT_EQ(digest.exitCode, 0);
  ASSERT_TRUE(writeFile(installed.string() + ".sha256", digest.out.substr(0, 64)));
  // A running countdown in the core's configuration.
  const fs::path configDir = fs::path(host.appData()) / kCoreDataFolder;
  fs::create_directories(configDir);
  State running{};
  running.Days = 3;
  running.Started = running.Running = true;
  running.EndAt = 1'900'000'000'000;
  running.Theme = 5;
  const std::string seeded = encodeState(running);
  ASSERT_TRUE(writeFile(configDir / kCoreConfigFile, seeded));

  ASSERT_TRUE(host.launch());
  auto box = probe("msgbox " + std::to_string(host.pid()) + " 30000", 60);
  ASSERT_EQ(box.exitCode, 0) << "no message box";
  std::erase(box.out, '\r');  // the probe's output is in text mode
  EXPECT_TRUE(host.waitExit(10000));
  EXPECT_EQ(coreWindowCount(), 0);

  EXPECT_NE(box.out.find("caption=Quorvell 1.4.00\n"), std::string::npos) << box.out;
  const std::string text = box.out.substr(box.out.find("text=") + 5);
  EXPECT_TRUE(text.starts_with("Quorvell 启动失败\n\n启动核心失败: ")) << text;
  EXPECT_NE(text.find("；清理运行状态后重试仍失败（原配置已备份："), std::string::npos) << text;
  EXPECT_NE(text.find("countdown.json.crashbak-"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n\n错误详情已写入：\n" + windowsPath(host.localAppData()) + "\\Quorvell\\addon1400_error.log"))
      << text;

  const auto log = readFile(dir / "addon1400_error.log");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->find("\r\n"), log->size() - 2) << "the log holds one line";
  EXPECT_NE(log->find(" 启动核心失败: "), std::string::npos);

  int backups = 0;
  for (const auto& e : fs::directory_iterator(configDir)) {
    if (e.path().filename().string().starts_with("countdown.json.crashbak-")) {
      ++backups;
      EXPECT_EQ(readFile(e.path()), seeded);
    }
  }
  EXPECT_EQ(backups, 1);
  const auto repaired = decodeState(readFile(configDir / kCoreConfigFile).value_or(""));
  ASSERT_TRUE(repaired);
  EXPECT_FALSE(repaired->st.Started);
  EXPECT_EQ(repaired->st.EndAt, 0);
  EXPECT_EQ(repaired->st.Days, 0);
  EXPECT_EQ(repaired->st.Theme, 5);
}

}  // namespace
}  // namespace qv::e2e
