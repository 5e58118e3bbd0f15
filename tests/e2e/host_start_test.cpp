// The host as a user starts it under Wine: the core installed and shown, one host per session,
// a core of this build that already runs used as it is, one of another build replaced, one core
// when a core and the host start together, and a damaged or briefly held core file mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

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
std::string builtPreviousCore() { return winBuildDir() + "/core/Quorvell_core_previous.exe"; }
// A host that carries a core ending at once with exit status 3.
std::string earlyExitHostExe() { return winBuildDir() + "/tests/e2e/early_exit_host.exe"; }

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
  void SetUp() override { endCores(); }
  void TearDown() override { endCores(); }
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

// A core of another build that only hides when asked to close (close to tray) has saved its
// countdown by then; it is ended and the carried core started in its place.
TEST_F(HostStart, ACoreOfAnotherBuildThatOnlyHidesIsEndedAndReplaced) {
  WineApp leftover(builtPreviousCore());
  seedRunningCountdown(leftover, /*closeToTray=*/true);
  ASSERT_TRUE(leftover.launch());
  ASSERT_TRUE(leftover.findWindow(kCoreWindowClass, 30000));
  WineApp host(hostExe(), leftover);
  ASSERT_TRUE(host.launch());
  ASSERT_TRUE(leftover.waitExit(20000)) << "the core of another build still runs";
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "the carried core did not start";
  EXPECT_NE(core->pid, leftover.pid());
  EXPECT_EQ(coreWindowCount(), 1);
  expectCountdownKept(host);
  EXPECT_FALSE(host.waitExit(0)) << "the host ended instead of attaching";
  // The carried core closes to the tray too, as the countdown's settings say; the fixture ends it.
}

// Stand-ins for cores that earlier releases or a hang leave behind, from the launch tests' stub.
std::string coreStub() { return winBuildDir() + "/tests/win/core_stub.exe"; }

// Sets what the stub started next does (the variables reach it through Wine's environment).
struct StubMode {
  StubMode(const char* mode, const std::string& pidFile = "") {
    setenv("QV_STUB_MODE", mode, 1);
    setenv("QV_STUB_DELAY_MS", "0", 1);
    setenv("QV_STUB_PIDFILE", windowsPath(pidFile).c_str(), 1);
  }
  ~StubMode() {
    for (const char* name : {"QV_STUB_MODE", "QV_STUB_DELAY_MS", "QV_STUB_PIDFILE"}) unsetenv(name);
  }
};

// Starts the stub from `program` (a copy of it) in `mode` on the folders of `owner`, and waits
// until it runs as that mode says: its window shown, or its pid file written.
std::unique_ptr<WineApp> startStub(const fs::path& program, const char* mode, const WineApp& owner) {
  fs::create_directories(program.parent_path());
  fs::copy_file(coreStub(), program, fs::copy_options::overwrite_existing);
  const fs::path pidFile = program.string() + ".pid";
  auto stub = std::make_unique<WineApp>(program.string(), owner);
  {
    const StubMode set(mode, pidFile.string());
    if (!stub->launch()) return nullptr;
  }
  if (std::string_view(mode) == "window") return stub->findWindow(kCoreWindowClass, 30000) ? std::move(stub) : nullptr;
  for (int i = 0; i < 300 && !fs::exists(pidFile); ++i) sleepMs(100);
  return fs::exists(pidFile) ? std::move(stub) : nullptr;
}

// A core of an earlier release holds no instance marker: only its window says that it runs. It
// is met as a core of another build, and one core of this build is left.
TEST_F(HostStart, ACoreOfAnEarlierReleaseWithoutTheMarkerIsReplaced) {
  WineApp host(hostExe());
  seedRunningCountdown(host);
  const auto earlier = startStub(fs::path(host.localAppData()) / "old" / "Quorvell_core.exe", "window", host);
  ASSERT_TRUE(earlier) << "the stand-in did not start";
  ASSERT_TRUE(host.launch());
  EXPECT_TRUE(earlier->waitExit(20000)) << "the core of the earlier release was not closed";
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "the carried core did not start";
  EXPECT_NE(core->pid, earlier->pid());
  EXPECT_EQ(coreWindowCount(), 1);
  EXPECT_FALSE(host.waitExit(0)) << "the host ended instead of attaching";
  closeCoreAndHost(host, *core);
}

fs::path errorLog(const WineApp& app) { return fs::path(app.localAppData()) / kHostDataFolder / "addon1400_error.log"; }

// An installed core that holds its marker but never shows a window would make every start wait
// and fail: it is ended, the log says so, and a fresh core starts with the countdown.
TEST_F(HostStart, AnInstalledCoreStuckBeforeItsWindowIsEndedAndAFreshOneStarted) {
  WineApp host(hostExe());
  seedRunningCountdown(host);
  const auto stuck = startStub(installedCore(host), "hold", host);
  ASSERT_TRUE(stuck) << "the stand-in did not start";
  ASSERT_TRUE(host.launch());
  EXPECT_TRUE(stuck->waitExit(30000)) << "the stuck core was not ended";
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "no fresh core started";
  EXPECT_NE(core->pid, stuck->pid());
  EXPECT_NE(readFile(errorLog(host)).value_or("").find("核心没有响应，已结束它并重新启动"), std::string::npos);
  expectCountdownKept(host);
  EXPECT_FALSE(host.waitExit(0)) << "the host ended instead of attaching";
  closeCoreAndHost(host, *core);
}

// A real core whose window stops answering (its threads suspended) is ended the same way.
TEST_F(HostStart, AnInstalledCoreWhoseWindowStopsAnsweringIsEndedAndAFreshOneStarted) {
  WineApp host(hostExe());
  seedRunningCountdown(host);
  const fs::path installed = installedCore(host);
  fs::create_directories(installed.parent_path());
  fs::copy_file(builtCore(), installed);
  WineApp hung(installed.string(), host);
  ASSERT_TRUE(hung.launch());
  ASSERT_TRUE(hung.findWindow(kCoreWindowClass, 30000));
  ASSERT_EQ(probe("suspend " + std::to_string(hung.pid())).exitCode, 0);
  ASSERT_TRUE(host.launch());
  EXPECT_TRUE(hung.waitExit(30000)) << "the core that does not answer was not ended";
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "no fresh core started";
  EXPECT_NE(core->pid, hung.pid());
  expectCountdownKept(host);
  closeCoreAndHost(host, *core);
}

// A program that is not the installed core is never ended; the box names it.
TEST_F(HostStart, AMarkerHeldByAnotherProgramIsNamedAndThatProgramLeftRunning) {
  WineApp host(hostExe());
  const fs::path other = fs::path(host.localAppData()) / "elsewhere" / "Quorvell_core.exe";
  const auto holder = startStub(other, "hold", host);
  ASSERT_TRUE(holder) << "the stand-in did not start";
  ASSERT_TRUE(host.launch());
  auto box = probe("msgbox " + std::to_string(host.pid()) + " 60000", 90);
  ASSERT_EQ(box.exitCode, 0) << "no message box";
  std::erase(box.out, '\r');  // the probe's output is in text mode
  EXPECT_NE(box.out.find(windowsPath(other.string())), std::string::npos) << box.out;
  EXPECT_TRUE(host.waitExit(10000));
  EXPECT_FALSE(holder->waitExit(0)) << "a program that is not the installed core was ended";
  EXPECT_EQ(coreWindowCount(), 0);
}

// An update from the previous build renames its installed core; the autostart value that started
// it is pointed at the new file, so the countdown comes back at the next sign-in.
TEST_F(HostStart, AnUpdateKeepsAutostartWorking) {
  WineApp host(hostExe());
  seedRunningCountdown(host);
  const fs::path dir = fs::path(host.localAppData()) / kHostDataFolder;
  const fs::path previous = dir / "Quorvell_core_1.3.00_r3safe.exe";
  fs::create_directories(dir);
  fs::copy_file(builtPreviousCore(), previous);
  const auto digest = run("sha256sum " + shellQuote(builtPreviousCore()) + " | cut -c1-64");
  ASSERT_EQ(digest.exitCode, 0);
  ASSERT_TRUE(writeFile(previous.string() + ".sha256", digest.out.substr(0, 64)));
  ASSERT_TRUE(setAutostartValue(windowsPath(previous.string())));

  ASSERT_TRUE(host.launch());
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core) << "the core did not start";
  EXPECT_FALSE(fs::exists(previous));
  const std::string value = autostartQuery();
  deleteAutostartValue();
  EXPECT_NE(value.find("\"" + windowsPath(installedCore(host).string()) + "\""), std::string::npos) << value;
  expectCountdownKept(host);
  closeCoreAndHost(host, *core);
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
    endCores();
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

// A core that ends before its window, twice: the run state is reset once (the configuration
// backed up first) and one box names the first failure and the backup.
TEST_F(HostStart, ACoreEndingEarlyAfterARepairIsReportedOnceWithTheBackup) {
  WineApp host(earlyExitHostExe());
  seedRunningCountdown(host);
  const fs::path configDir = fs::path(host.appData()) / kCoreDataFolder;
  const auto seeded = readFile(configDir / kCoreConfigFile);
  ASSERT_TRUE(seeded);

  ASSERT_TRUE(host.launch());
  auto box = probe("msgbox " + std::to_string(host.pid()) + " 60000", 90);
  ASSERT_EQ(box.exitCode, 0) << "no message box: " << box.out;
  std::erase(box.out, '\r');  // the probe's output is in text mode
  EXPECT_TRUE(host.waitExit(10000));

  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(configDir))
    if (e.path().filename().string().starts_with("countdown.json.crashbak-")) backups.push_back(e.path());
  ASSERT_EQ(backups.size(), 1u) << "the run state was not reset exactly once";
  EXPECT_TRUE(readFile(backups[0]) == seeded) << "the backup is not the configuration as it was";
  const auto repaired = decodeState(readFile(configDir / kCoreConfigFile).value_or(""));
  ASSERT_TRUE(repaired);
  EXPECT_FALSE(repaired->st.Started) << "the run state was kept";
  EXPECT_EQ(repaired->st.Theme, 5) << "the repair lost a setting";

  const std::string text = box.out.substr(box.out.find("text=") + 5);
  EXPECT_TRUE(text.starts_with("Quorvell 启动失败\n\n")) << text;
  EXPECT_NE(text.find("exit code 3；清理运行状态后重试仍失败（原配置已备份：" + windowsPath(backups[0].string()) + "）"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("exit code 3", text.find("exit code 3") + 1), std::string::npos)
      << "the second launch's own error is shown too: " << text;
}

}  // namespace
}  // namespace qv::e2e
