// The host as a user starts it under Wine: the core installed and shown, one host per session,
// a core of this build that already runs used as it is, one of another build replaced, one core
// when a core and the host start together, and a damaged or briefly held core file mended.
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
std::string builtPreviousCore() { return winBuildDir() + "/core/Quorvell_core_previous.exe"; }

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

// A running seven-day countdown in the core's configuration of `app`'s folders.
constexpr int64_t kEndAt = 1'900'000'000'000;
void seedRunningCountdown(const WineApp& app, bool closeToTray = false) {
  const fs::path configDir = fs::path(app.appData()) / kCoreDataFolder;
  fs::create_directories(configDir);
  State running{};
  running.Days = 7;
  running.Started = running.Running = true;
  running.EndAt = kEndAt;
  running.Theme = 5;
  running.CloseToTray = closeToTray;
  ASSERT_TRUE(writeFile(configDir / kCoreConfigFile, encodeState(running)));
}

// The countdown is still running to the same instant, and no crash backup was made.
void expectCountdownKept(const WineApp& app) {
  const fs::path configDir = fs::path(app.appData()) / kCoreDataFolder;
  const auto kept = decodeState(readFile(configDir / kCoreConfigFile).value_or(""));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->st.Started && kept->st.Running);
  EXPECT_EQ(kept->st.EndAt, kEndAt);
  EXPECT_EQ(kept->st.Theme, 5);
  for (const auto& e : fs::directory_iterator(configDir))
    EXPECT_FALSE(e.path().filename().string().starts_with("countdown.json.crashbak-")) << e.path();
}

fs::path installedCore(const WineApp& app) {
  return fs::path(app.localAppData()) / kHostDataFolder / "Quorvell_core_1.4.00_deadline.exe";
}

// A core left running from before Quorvell.exe was replaced by a newer one.
TEST_F(HostStart, ACoreOfAnotherBuildIsClosedAndTheCountdownCarriesOnInTheCarriedCore) {
  WineApp leftover(builtPreviousCore());
  seedRunningCountdown(leftover);
  ASSERT_TRUE(leftover.launch());
  ASSERT_TRUE(leftover.findWindow(kCoreWindowClass, 30000));
  WineApp host(hostExe(), leftover);
  ASSERT_TRUE(host.launch());
  ASSERT_TRUE(leftover.waitExit(15000)) << "the core of another build was not closed";
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "the carried core did not start";
  EXPECT_NE(core->pid, leftover.pid());
  EXPECT_TRUE(readFile(installedCore(host)) == readFile(builtCore())) << "the installed core differs from the built one";
  EXPECT_EQ(coreWindowCount(), 1);
  expectCountdownKept(host);
  EXPECT_FALSE(host.waitExit(0)) << "the host ended instead of attaching";
  closeCoreAndHost(host, *core);
}

// A core of another build that only hides when asked to close (close to tray) is left running
// as it was, and the host says why it did not start.
TEST_F(HostStart, ACoreOfAnotherBuildThatStaysOpenIsReportedAndLeftAlone) {
  WineApp leftover(builtPreviousCore());
  seedRunningCountdown(leftover, /*closeToTray=*/true);
  ASSERT_TRUE(leftover.launch());
  ASSERT_TRUE(leftover.findWindow(kCoreWindowClass, 30000));
  WineApp host(hostExe(), leftover);
  ASSERT_TRUE(host.launch());
  auto box = probe("msgbox " + std::to_string(host.pid()) + " 30000", 60);
  ASSERT_EQ(box.exitCode, 0) << "no message box";
  std::erase(box.out, '\r');  // the probe's output is in text mode
  EXPECT_TRUE(host.waitExit(10000));

  EXPECT_NE(box.out.find("caption=Quorvell 1.4.00\n"), std::string::npos) << box.out;
  const std::string text = box.out.substr(box.out.find("text=") + 5);
  EXPECT_TRUE(text.starts_with("Quorvell 启动失败\n\n另一版本的 Quorvell 核心正在运行且未能关闭")) << text;
  const fs::path dir = fs::path(host.localAppData()) / kHostDataFolder;
  EXPECT_TRUE(text.ends_with("\n\n错误详情已写入：\n" + windowsPath(dir.string()) + "\\addon1400_error.log")) << text;
  const auto log = readFile(dir / "addon1400_error.log");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->find("\r\n"), log->size() - 2) << "the log holds one line";
  EXPECT_NE(log->find(" 另一版本的 Quorvell 核心正在运行且未能关闭"), std::string::npos);

  EXPECT_FALSE(leftover.waitExit(0)) << "the core of another build ended";
  const auto shown = leftover.findWindow(kCoreWindowClass, 5000);
  EXPECT_TRUE(shown) << "the core of another build was left hidden";
  EXPECT_FALSE(fs::exists(installedCore(host))) << "a core was installed beside the running one";
  expectCountdownKept(host);
}

// The core's autostart at sign-in meeting the user starting the host: one core, and the host on it.
TEST_F(HostStart, ACoreAndAHostStartedTogetherLeaveOneCore) {
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WineApp core(builtCore());
    WineApp host(hostExe(), core);
    seedRunningCountdown(core);
    ASSERT_TRUE(WineApp::launchTogether(core, host));
    ASSERT_TRUE(host.findWindow("Quorvell1400ControllerClean", 30000, /*visibleOnly=*/false))
        << "the host did not attach to a core";
    EXPECT_EQ(coreWindowCount(), 1);
    const auto shown = findWindowOf(kCoreWindowClass, 0, 5000);
    ASSERT_TRUE(shown);
    closeCoreAndHost(host, *shown);
    expectCountdownKept(core);
    endOwnersOf(kCoreWindowClass);
  }
}

// A core damaged in place without changing its size, its side file intact: the quick check
// trusts it, the failed launch has it written afresh, and the countdown is not touched.
TEST_F(HostStart, ADamagedCoreIsWrittenAfreshAndTheCountdownKept) {
  WineApp host(hostExe());
  const fs::path installed = installedCore(host);
  fs::create_directories(installed.parent_path());
  const auto core = readFile(builtCore());
  ASSERT_TRUE(core);
  ASSERT_TRUE(writeFile(installed, std::string(core->size(), '\0')));
  const auto digest = run("sha256sum " + shellQuote(builtCore()) + " | cut -c1-64");
  ASSERT_EQ(digest.exitCode, 0);
  ASSERT_TRUE(writeFile(installed.string() + ".sha256", digest.out.substr(0, 64)));
  seedRunningCountdown(host);

  ASSERT_TRUE(host.launch());
  const auto shown = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(shown) << "the core did not start";
  EXPECT_TRUE(readFile(installed) == core) << "the damaged core was not written afresh";
  expectCountdownKept(host);
  closeCoreAndHost(host, *shown);
}

// A scanner holding the installed core open for a moment delays the start and changes nothing.
TEST_F(HostStart, ACoreFileHeldForAMomentStartsOnceLetGo) {
  WineApp host(hostExe());
  const fs::path installed = installedCore(host);
  fs::create_directories(installed.parent_path());
  fs::copy_file(builtCore(), installed);
  const auto digest = run("sha256sum " + shellQuote(builtCore()) + " | cut -c1-64");
  ASSERT_EQ(digest.exitCode, 0);
  ASSERT_TRUE(writeFile(installed.string() + ".sha256", digest.out.substr(0, 64)));
  seedRunningCountdown(host);

  ASSERT_TRUE(host.launchHolding(installed.string(), 1500));
  const auto shown = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(shown) << "the core did not start";
  expectCountdownKept(host);
  closeCoreAndHost(host, *shown);
}

}  // namespace
}  // namespace qv::e2e
