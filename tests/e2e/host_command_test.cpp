// The host's countdown commands under Wine, as a shortcut or a script gives them: a deadline a
// length from now or at a local time, through a host that starts with it and through one that
// runs already, ends in the core exactly as the planner's apply and the start button leave it;
// many at once are carried out one after another, and a refused one changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/files.h"
#include "common/local_time.h"
#include "contract/names.h"
#include "core/persist/codec.h"
#include "host/config/addon_config.h"
#include "host/names.h"
#include "tests/e2e/access_reading.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host_fixture.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string hostExe() { return winBuildDir() + "/host/Quorvell.exe"; }

class HostCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    useSharedTimeZone();
    endCores();
  }
  void TearDown() override { endCores(); }

  fs::path configPath() const { return fs::path(host.appData()) / kCoreDataFolder / kCoreConfigFile; }

  // Waits until the core of `stuck` has been ended and another core shows its window.
  static void expectCoreReplaced(unsigned stuck) {
    EXPECT_EQ(probe("wait " + std::to_string(stuck) + " 60000", 70).exitCode, 0)
        << "the core that stopped answering was not ended";
    const auto fresh = findWindowOf(kCoreWindowClass, 0, 30000);
    ASSERT_TRUE(fresh) << "no fresh core started";
    EXPECT_NE(fresh->pid, stuck);
  }

  // What a second host run with the arguments ended with: its exit code, and the text of the
  // box it showed (empty when none).
  struct Handed {
    int exit = -1;
    std::string box;
  };
  // Runs a second host with the arguments on the data folders, LOCALAPPDATA as given.
  Handed handOverWith(const std::string& localAppData, const std::vector<std::string>& args) {
    std::string command = "answer - " + shellQuote(windowsPath(host.appData())) + " " +
                          shellQuote(windowsPath(localAppData)) + " " + shellQuote(windowsPath(hostExe()));
    for (const std::string& a : args) command += " " + shellQuote(a);
    auto r = probe(command, 60);
    std::erase(r.out, '\r');
    Handed h;
    const size_t exit = r.out.rfind("exit=");
    if (r.exitCode == 0 && exit != std::string::npos) h.exit = std::atoi(r.out.c_str() + exit + 5);
    if (const size_t text = r.out.find("text="); text != std::string::npos)
      h.box = r.out.substr(text + 5, r.out.find('\n', text) - text - 5);
    return h;
  }
  // Runs a second host with the arguments on the same folders and gives its exit code.
  int handOver(const std::vector<std::string>& args) { return handOverWith(host.localAppData(), args).exit; }

  // Starts one second host per command line tail, all at once, and gives their exit codes in
  // that order.
  std::vector<int> handOverAll(const std::vector<std::string>& tails) {
    std::string command = "burst " + shellQuote(windowsPath(host.appData())) + " " +
                          shellQuote(windowsPath(host.localAppData())) + " " + shellQuote(windowsPath(hostExe()));
    for (const std::string& t : tails) command += " " + shellQuote(t);
    const auto r = probe(command, 150);
    std::vector<int> codes;
    const size_t at = r.out.rfind("exit=");
    if (r.exitCode != 0 || at == std::string::npos) return codes;
    for (const char* p = r.out.c_str() + at + 5;; ++p) {
      char* end = nullptr;
      codes.push_back(int(std::strtol(p, &end, 10)));
      if (*end != ',') break;
      p = end;
    }
    return codes;
  }

  fs::path addonPath() const { return fs::path(host.localAppData()) / kHostDataFolder / "addon1400.json"; }

  // Starts the host and waits for its core window.
  void start() {
    ASSERT_TRUE(host.launch());
    ASSERT_TRUE(findWindowOf(kCoreWindowClass, 0, 30000)) << "no core window appeared";
  }

  // The text of the host's warning box, which is then closed.
  std::string hostBox() {
    auto box = probe("msgbox " + std::to_string(host.pid()) + " 10000", 40);
    std::erase(box.out, '\r');
    const size_t text = box.out.find("text=");
    return box.exitCode == 0 && text != std::string::npos ? box.out.substr(text + 5) : "";
  }

  // Waits until the core has stored a started precise countdown ending at or after `from`, to the
  // second: the planner's drafts hold whole seconds.
  json runningDeadline(int64_t from) {
    from = from / 1000 * 1000;
    const auto stored = waitJson(configPath(), [from](const json& j) {
      return j.value("mode", "") == "precise" && j.value("started", false) && j.value("running", false) &&
             j.value("end_at", int64_t(0)) >= from;
    });
    EXPECT_TRUE(stored) << "no started deadline from " << from;
    return stored.value_or(json::object());
  }

  void closeCoreAndHost() {
    const auto core = findWindowOf(kCoreWindowClass, 0, 2000);
    ASSERT_TRUE(core);
    ASSERT_TRUE(host.postClose(core->hwnd));
    EXPECT_TRUE(host.waitExit(15000)) << "the host did not end with its core";
  }

  WineApp host{hostExe()};
};

TEST_F(HostCommand, ForStartsAFreshHostWithTheDeadlineFromWhenItIsApplied) {
  constexpr int64_t kLength = 25 * 60'000;
  const int64_t before = nowMs();
  ASSERT_TRUE(host.launch({"--for", "25m"}));
  const json stored = runningDeadline(before + kLength);
  const int64_t after = nowMs();
  const int64_t endAt = stored.value("end_at", int64_t(0));
  EXPECT_LE(endAt, (after + kLength + 999) / 1000 * 1000);  // on the next whole second at most
  EXPECT_EQ(stored.value("precise_target", int64_t(0)), endAt);
  EXPECT_EQ(stored.value("total_ms", int64_t(0)), endAt - stored.value("start_at", int64_t(0)));
  closeCoreAndHost();
}

TEST_F(HostCommand, ARunningHostCarriesOutForUntilAndPauseAndRefusesWhatCannotBeDone) {
  ASSERT_TRUE(host.launch());
  ASSERT_TRUE(findWindowOf(kCoreWindowClass, 0, 30000)) << "no core window appeared";

  const int64_t before = nowMs();
  EXPECT_EQ(handOver({"--for", "1h30m"}), 0);
  const json first = runningDeadline(before + 90 * 60'000);
  EXPECT_LE(first.value("end_at", int64_t(0)), (nowMs() + 90 * 60'000 + 999) / 1000 * 1000);

  // A local time two hours ahead, on the minute.
  LocalTime t = toLocal(nowMs() + 2 * 3'600'000);
  t.second = 0;
  const int64_t until = *fromLocal(t);
  const std::string text = formatDate(t) + " " + formatTime(t).substr(0, 5);
  EXPECT_EQ(handOver({"--until", text}), 0) << text;
  const json second = runningDeadline(until);
  EXPECT_EQ(second.value("end_at", int64_t(0)), until) << text;
  EXPECT_EQ(second.value("precise_target", int64_t(0)), until);

  EXPECT_EQ(handOver({"--pause"}), 0);
  EXPECT_TRUE(waitJson(configPath(), [](const json& j) { return j.value("running", true) == false; }))
      << "not paused";
  EXPECT_EQ(handOver({"--pause"}), 0) << "a paused countdown stays paused";
  EXPECT_EQ(handOver({"--reset"}), 0);
  EXPECT_TRUE(waitJson(configPath(), [](const json& j) { return j.value("started", true) == false; }))
      << "not reset";
  EXPECT_NE(handOver({"--resume"}), 0) << "nothing to resume, yet the command was taken";
  // The host shows why; its box goes with the core and the host below.

  // A deadline already past changes nothing and ends with 2.
  const std::string stored = readFile(configPath()).value_or("");
  EXPECT_EQ(handOver({"--until", "2020-01-01 00:00"}), 2);
  EXPECT_EQ(readFile(configPath()).value_or(""), stored);
  endCores();
  EXPECT_TRUE(host.waitExit(15000));
}

// A zone whose clocks go back an hour `inMs` from now (from UTC+4 to UTC+3), so the hour before
// the change is passed twice; in POSIX form, which Wine turns into the system's zone rules. False
// on the year's first day, when summer time since its start would not hold yet.
bool useZoneFallingBackIn(int64_t inMs) {
  const std::time_t summerWall = std::time_t((nowMs() + inMs) / 1000 + 4 * 3600);
  std::tm t{};
  gmtime_r(&summerWall, &t);
  if (t.tm_yday == 0) return false;
  char zone[64];
  std::snprintf(zone, sizeof zone, "QST-3QDT-4,0/0,%d/%02d:%02d:%02d", t.tm_yday, t.tm_hour, t.tm_min, t.tm_sec);
  setenv("TZ", zone, 1);
  tzset();
  return true;
}

// A length sent shortly before the clocks go back ends in the repeated hour, where the core's
// drafts read as the earlier of two instants: the countdown still runs the whole length, and the
// host remembers the deadline the core counts to.
TEST_F(HostCommand, ForAcrossTheRepeatedHourCountsTheWholeLength) {
  constexpr int64_t kLength = 75 * 60'000;
  if (!useZoneFallingBackIn(24 * 60'000)) GTEST_SKIP() << "no summer time to end on the year's first day";
  ASSERT_NO_FATAL_FAILURE(start());
  const int64_t before = nowMs();
  ASSERT_EQ(handOver({"--for", "1h15m"}), 0);
  const int64_t after = nowMs();
  const json stored = runningDeadline(before + kLength);
  const int64_t endAt = stored.value("end_at", int64_t(0));
  ASSERT_NE(endAt, 0) << "the core counts to: " << readFile(configPath()).value_or("");
  EXPECT_LE(endAt, (after + kLength + 999) / 1000 * 1000);
  EXPECT_EQ(stored.value("precise_target", int64_t(0)), endAt);
  EXPECT_EQ(stored.value("total_ms", int64_t(0)), endAt - stored.value("start_at", int64_t(0)));
  const auto addon = waitJson(addonPath(), [](const json& j) { return j.contains("last_deadline"); });
  ASSERT_TRUE(addon) << "the deadline was not remembered";
  EXPECT_EQ(addon->value("last_deadline", int64_t(0)), endAt);
  closeCoreAndHost();
}

TEST_F(HostCommand, ASettingsFileWithAMemberNestedDeepSurvivesTheSaveOfACommand) {
  // The host keeps members it does not know; one nested this deep must not bring it down when the
  // command stores the deadline.
  constexpr size_t kLevels = 30'000;
  const fs::path addon = fs::path(host.localAppData()) / kHostDataFolder / "addon1400.json";
  fs::create_directories(addon.parent_path());
  const std::string text =
      "{\"compact_x\": 40, \"compact_y\": 50, \"has_pos\": true, \"widget_locked\": true, \"deep\": " +
      std::string(kLevels, '[') + std::string(kLevels, ']') + "}";
  ASSERT_TRUE(writeFile(addon, text));
  const int64_t before = nowMs();
  ASSERT_TRUE(host.launch({"--for", "25m"}));
  const json stored = runningDeadline(before + 25 * 60'000);
  const int64_t endAt = stored.value("end_at", int64_t(0));
  // Read as text until the deadline is in it: the nested file is too deep to copy as JSON here.
  std::optional<json> saved;
  for (const int64_t end = nowMs() + kHostWaitMs; !saved && nowMs() < end; sleepMs(100)) {
    const std::string now = readFile(addon).value_or("");
    if (now.find("\"last_deadline\"") != std::string::npos) saved = json::parse(now, nullptr, false);
  }
  ASSERT_TRUE(saved) << "the deadline was not stored";
  EXPECT_EQ(saved->value("last_deadline", int64_t(0)), endAt);
  EXPECT_EQ(saved->value("compact_x", 0), 40);
  EXPECT_TRUE(saved->value("widget_locked", false));
  EXPECT_FALSE(saved->contains("deep"));
  EXPECT_TRUE(host.findWindow(host::kControllerClass, 2000, false)) << "the host did not survive the save";
  bool kept = false;
  for (const auto& e : fs::directory_iterator(addon.parent_path()))
    kept = kept || (e.path().filename().string().starts_with("addon1400.json.unreadable-") && readFile(e.path()) == text);
  EXPECT_TRUE(kept) << "the file read only in part was not kept aside";
  closeCoreAndHost();
}

TEST_F(HostCommand, ABurstOfCommandsIsCarriedOutOneAfterAnother) {
  ASSERT_NO_FATAL_FAILURE(start());
  constexpr int kCommands = 15;
  std::vector<std::string> tails;
  for (int minutes = 1; minutes <= kCommands; ++minutes) tails.push_back("--for " + std::to_string(minutes) + "m");
  EXPECT_EQ(handOverAll(tails), std::vector<int>(kCommands, 0));
  // The last one carried out holds: the core counts down to the deadline the host remembers, one
  // of the commands' own lengths from when it was applied.
  const auto agreed = waitJson(configPath(), [this](const json& j) {
    const auto addon = readJson(addonPath());
    return addon && j.value("started", false) && j.value("running", false) &&
           j.value("end_at", int64_t(0)) == addon->value("last_deadline", int64_t(-1));
  });
  ASSERT_TRUE(agreed) << "the core's deadline is not the one the host remembers: " << readFile(addonPath()).value_or("");
  // Counted from when it was applied, less the moment applying took on a busy machine, and up to
  // a second more: a deadline is rounded up to the whole second.
  constexpr int64_t kApplyingMs = 15'000, kRoundingMs = 1000;
  const int64_t total = agreed->value("total_ms", int64_t(0));
  const int64_t minutes = (total - kRoundingMs + kApplyingMs) / 60'000;
  EXPECT_TRUE(minutes >= 1 && minutes <= kCommands && total > minutes * 60'000 - kApplyingMs &&
              total <= minutes * 60'000 + kRoundingMs)
      << "total_ms " << total;
  closeCoreAndHost();
}

TEST_F(HostCommand, ARefusedCommandSaysWhyAndLeavesTheRunningCountdownAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start());
  const int64_t before = nowMs();
  ASSERT_EQ(handOver({"--for", "25m"}), 0);
  const json running = runningDeadline(before + 25 * 60'000);
  const auto remembered = readFile(addonPath());
  const struct {
    const char* name;
    std::string tail;
    const char* why;
  } cases[] = {
      {"too close to start", "--for 1s", "结束时间离现在太近，来不及开始倒计时"},
      {"too long", "--for 25m" + std::string(1100, ' '), "命令过长（最多 1024 字节）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(handOverAll({c.tail}), std::vector<int>{1});
    EXPECT_EQ(hostBox(), c.why);
    const auto now = readJson(configPath());
    ASSERT_TRUE(now);
    for (const char* key : {"mode", "started", "running", "start_at", "end_at", "precise_target"})
      EXPECT_EQ((*now)[key], running[key]) << key;
    EXPECT_EQ(readFile(addonPath()), remembered);
  }
  closeCoreAndHost();
}

TEST_F(HostCommand, ANewCountdownClearsTheFinish) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_EQ(handOver({"--for", "3s"}), 0);
  ASSERT_TRUE(findWindowOf(host::kFinishVeilClass, host.pid(), 15000)) << "no finish veil";
  ASSERT_TRUE(findWindowOf(host::kFinishCardClass, host.pid(), kHostWaitMs)) << "no finish card";
  const int64_t before = nowMs();
  EXPECT_EQ(handOver({"--for", "1h"}), 0);
  runningDeadline(before + kHourMs);
  EXPECT_TRUE(waitHidden(host::kFinishCardClass, host.pid())) << "the card stayed over the new countdown";
  EXPECT_TRUE(waitHidden(host::kFinishVeilClass, host.pid())) << "the veil stayed over the new countdown";
  closeCoreAndHost();
}

// A core whose threads stopped (as a hung program's do) while the host runs: a command is refused
// at once and never carried out once the core answers again, and the next start of Quorvell ends
// the stopped core and starts a fresh one on the same countdown.
TEST_F(HostCommand, ACommandToACoreThatStoppedIsRefusedNeverRunLaterAndTheNextStartReplacesTheCore) {
  ASSERT_NO_FATAL_FAILURE(start());
  const int64_t before = nowMs();
  ASSERT_EQ(handOver({"--for", "3h"}), 0);
  const json running = runningDeadline(before + 3 * kHourMs);
  const auto core = findWindowOf(kCoreWindowClass, 0, 2000);
  ASSERT_TRUE(core);
  const std::string pid = std::to_string(core->pid);

  ASSERT_EQ(probe("suspend " + pid).exitCode, 0);
  const Handed refused = handOverWith(host.localAppData(), {"--for", "5m"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.box.find("没有回应"), std::string::npos) << refused.box;
  ASSERT_EQ(probe("resume " + pid).exitCode, 0);
  // Commands run in the order they came: the refused one would have run before this pause.
  EXPECT_EQ(handOver({"--pause"}), 0);
  const auto paused = waitJson(configPath(), [](const json& j) { return !j.value("running", true); });
  ASSERT_TRUE(paused) << "not paused";
  EXPECT_EQ((*paused)["precise_target"], running["precise_target"]) << "the refused command was carried out later";
  EXPECT_GT(paused->value("paused_remaining", int64_t(0)), 2 * kHourMs);

  ASSERT_EQ(probe("suspend " + pid).exitCode, 0);
  WineApp again(hostExe(), host);
  ASSERT_TRUE(again.launch());
  ASSERT_NO_FATAL_FAILURE(expectCoreReplaced(core->pid));
  // The running host works on the fresh core, which took the countdown as it was.
  const Handed resumedBy = handOverWith(host.localAppData(), {"--resume"});
  EXPECT_EQ(resumedBy.exit, 0) << resumedBy.box;
  const auto resumed = waitJson(configPath(), [](const json& j) { return j.value("running", false); });
  ASSERT_TRUE(resumed) << "not resumed";
  // Resuming moves the end by the pause; the length stays the three hours.
  EXPECT_EQ((*resumed)["total_ms"], running["total_ms"]);
  EXPECT_GT(resumed->value("end_at", int64_t(0)), nowMs() + 2 * kHourMs);
  EXPECT_TRUE(again.waitExit(15000));
  closeCoreAndHost();
}

// With no other start to ask, the running host's own watch ends a core that stopped answering and
// starts a fresh one on the same countdown, the widget shown meanwhile; the host goes on with it.
TEST_F(HostCommand, TheRunningHostAloneReplacesACoreThatStoppedWhileItsWidgetIsShown) {
  ASSERT_NO_FATAL_FAILURE(start());
  const int64_t before = nowMs();
  ASSERT_EQ(handOver({"--for", "3h"}), 0);
  const json running = runningDeadline(before + 3 * kHourMs);
  ASSERT_EQ(handOver({"--compact"}), 0);
  ASSERT_TRUE(findWindowOf(host::kCompactClass, host.pid(), 15000)) << "no widget";
  const auto core = findWindowOf(kCoreWindowClass, 0, 2000);
  ASSERT_TRUE(core);
  const std::string pid = std::to_string(core->pid);

  ASSERT_EQ(probe("suspend " + pid).exitCode, 0);
  ASSERT_NO_FATAL_FAILURE(expectCoreReplaced(core->pid));
  EXPECT_FALSE(host.waitExit(0)) << "the host ended with the core it replaced";
  EXPECT_EQ(handOver({"--pause"}), 0);
  const auto paused = waitJson(configPath(), [](const json& j) { return !j.value("running", true); });
  ASSERT_TRUE(paused) << "the host did not go on with the fresh core";
  EXPECT_EQ((*paused)["precise_target"], running["precise_target"]) << "the countdown was not kept";
  closeCoreAndHost();
}

// Settings that cannot be saved do not fail the command that changed them: it ends with 0, and
// the host says so in its box afterwards, while later commands are carried out.
TEST_F(HostCommand, SettingsThatCannotBeSavedAreToldAfterTheCommandWhichStillSucceeds) {
  fs::create_directories(addonPath());  // a folder where the file belongs: no save can replace it
  ASSERT_NO_FATAL_FAILURE(start());
  const int64_t before = nowMs();
  EXPECT_EQ(handOver({"--for", "25m"}), 0);
  runningDeadline(before + 25 * 60'000);
  ASSERT_TRUE(findWindowOf("#32770", host.pid(), 15000)) << "the host did not say the settings were not saved";
  EXPECT_EQ(handOver({"--pause"}), 0) << "a command waited behind the box";
  EXPECT_TRUE(hostBox().starts_with("无法保存设置")) << "not the settings' box";
  closeCoreAndHost();
}

// The session ends (sign-out, shutdown) while neither program could save the last change: each
// writes it as Windows asks, before Windows ends them right after their answers.
TEST_F(HostCommand, ChangesThatCouldNotBeSavedAreWrittenWhenTheSessionEnds) {
  ASSERT_NO_FATAL_FAILURE(start());
  const auto core = findWindowOf(kCoreWindowClass, 0, 2000);
  ASSERT_TRUE(core);
  // Folders where the core and the host write their side files first: no save goes through.
  const fs::path blockers[] = {configPath().string() + "." + std::to_string(core->pid) + ".tmp",
                               addonPath().string() + ".tmp"};
  for (const fs::path& b : blockers) fs::create_directories(b);
  ASSERT_EQ(handOver({"--for", "25m"}), 0);
  ASSERT_TRUE(findWindowOf("#32770", host.pid(), 15000)) << "the host's settings were saved through a blocked side file";
  EXPECT_FALSE(readJson(configPath()).value_or(json::object()).value("started", false))
      << "the countdown was saved through a blocked side file";
  for (const fs::path& b : blockers) fs::remove(b);

  // As Windows ends a session: every program is asked, told, and ended.
  constexpr unsigned kQueryEndSession = 0x11, kEndSession = 0x16;
  ASSERT_EQ(probe("broadcast " + std::to_string(kQueryEndSession) + " 0").exitCode, 0);
  ASSERT_EQ(probe("broadcast " + std::to_string(kEndSession) + " 1").exitCode, 0);
  for (const unsigned pid : {core->pid, host.pid()}) ASSERT_EQ(probe("kill " + std::to_string(pid)).exitCode, 0);

  const auto stored = readJson(configPath());
  ASSERT_TRUE(stored) << "the countdown was not written";
  EXPECT_TRUE(stored->value("started", false)) << stored->dump();
  EXPECT_EQ(stored->value("mode", ""), "precise");
  const auto addon = readJson(addonPath());
  ASSERT_TRUE(addon) << "the host's settings were not written";
  EXPECT_EQ(addon->value("last_deadline", int64_t(0)), stored->value("end_at", int64_t(-1)));
}

// A command that must start Quorvell and cannot (its local data folder is a file) ends with 1, and
// its box says why.
TEST_F(HostCommand, ACommandWhoseStartFailedEndsWithOneAndSaysWhy) {
  const fs::path notAFolder = fs::path(host.localAppData()) / "file";
  ASSERT_TRUE(writeFile(notAFolder, "not a folder"));
  const Handed h = handOverWith(notAFolder.string(), {"--for", "25m"});
  EXPECT_EQ(h.exit, 1);
  EXPECT_FALSE(h.box.empty()) << "no box said why";
  EXPECT_FALSE(findWindowOf(kCoreWindowClass, 0, 0)) << "a core started";
}

// The running host takes a command only from a command sender's window of its own program: a
// window of another class, or of that class in another program, is refused and answered nothing.
TEST_F(HostCommand, OnlyACommandSendersWindowOfThisProgramIsTaken) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(host.findWindow(host::kControllerClass, kHostWaitMs, false)) << "no controller window";
  for (const char* windowClass : {"QuorvellProbeWindow", host::kCommandSenderClass}) {
    SCOPED_TRACE(windowClass);
    const auto r = probe("handover " + std::string(windowClass) + " " + shellQuote("--for 25m"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("taken=0"), std::string::npos) << r.out;
  }
  closeCoreAndHost();
}

// A running countdown in a countdown.json another program holds while Quorvell starts (a backup
// or sync tool): a command meanwhile is refused with the reason rather than run on the defaults
// shown in its place, and once the file is let go its countdown stays, and takes the next command.
TEST_F(HostCommand, ARunningCountdownInAHeldFileOutlivesTheHoldAndACommandMeanwhileIsRefused) {
  const int64_t now = nowMs();
  State s = defaultState();
  s.Mode = modeText(kModeHour);
  s.Hours = 5;
  s.TotalMs = 5 * kHourMs;
  s.Started = s.Running = true;
  s.StartAt = now - kHourMs;
  s.EndAt = s.StartAt + 5 * kHourMs;
  fs::create_directories(configPath().parent_path());
  ASSERT_TRUE(writeFile(configPath(), encodeState(s)));
  bool launched = false;
  std::thread holding([&] { launched = host.launchHolding(configPath().string(), 15000); });
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  if (!core) holding.join();
  ASSERT_TRUE(core) << "no core window appeared";
  const Handed refused = handOverWith(host.localAppData(), {"--for", "1h"});
  const std::string why = hostBox();
  holding.join();
  ASSERT_TRUE(launched);
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(why, host::kCountdownFileHeldText);

  // Once read, the core shows the file's countdown running.
  bool running = false;
  for (const int64_t end = nowMs() + kHostWaitMs; !running && nowMs() < end;)
    running = readTree(*core).named("进行中") != nullptr;
  ASSERT_TRUE(running) << "the file's countdown is not shown running";
  EXPECT_EQ(handOver({"--pause"}), 0) << "the countdown read from the file was not there to pause";
  const auto paused = waitJson(configPath(), [](const json& j) { return !j.value("running", true); });
  ASSERT_TRUE(paused) << "not paused";
  closeCoreAndHost();
  const auto stored = readJson(configPath());
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["mode"], "hour");
  EXPECT_EQ((*stored)["hours"], 5);
  EXPECT_EQ((*stored)["total_ms"], 5 * kHourMs);
  EXPECT_EQ((*stored)["started"], true);
  EXPECT_EQ((*stored)["start_at"], s.StartAt);
  EXPECT_GT(stored->value("paused_remaining", int64_t(0)), 3 * kHourMs);
  const auto addon = readJson(addonPath());
  EXPECT_FALSE(addon && addon->contains("last_deadline")) << "the refused deadline was remembered";
}

// The host's settings file held while it starts is neither missing nor damaged: a command
// meanwhile is carried out, its settings wait, and once the file is let go the user's widget
// place, lock and sound stay, with the command's deadline laid over them; nothing is kept aside.
TEST_F(HostCommand, ASettingsFileHeldWhileTheHostStartsIsNeverWrittenOver) {
  fs::create_directories(addonPath().parent_path());
  const std::string original = R"({"compact_x": 300, "compact_y": 40, "has_pos": true, "widget_locked": true, )"
                               R"("finish_sound": false, "note": "kept"})";
  ASSERT_TRUE(writeFile(addonPath(), original));
  bool launched = false;
  std::thread holding([&] { launched = host.launchHolding(addonPath().string(), 12000); });
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  if (!core) holding.join();
  ASSERT_TRUE(core) << "no core window appeared";
  const int64_t before = nowMs();
  EXPECT_EQ(handOver({"--for", "25m"}), 0);
  const int64_t endAt = runningDeadline(before + 25 * 60'000).value("end_at", int64_t(0));
  EXPECT_EQ(readFile(addonPath()), original) << "written while held";
  const std::string told = hostBox();
  EXPECT_NE(told.find(host::kAddonHeldText), std::string::npos) << told;
  holding.join();
  ASSERT_TRUE(launched);
  const auto merged = waitJson(addonPath(), [endAt](const json& j) { return j.value("last_deadline", int64_t(0)) == endAt; });
  ASSERT_TRUE(merged) << "the deadline was not stored once the file was let go: " << readFile(addonPath()).value_or("");
  EXPECT_EQ((*merged)["compact_x"], 300);
  EXPECT_EQ((*merged)["compact_y"], 40);
  EXPECT_EQ((*merged)["has_pos"], true);
  EXPECT_EQ((*merged)["widget_locked"], true);
  EXPECT_EQ((*merged)["finish_sound"], false);
  EXPECT_EQ((*merged)["note"], "kept");
  for (const auto& e : fs::directory_iterator(addonPath().parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".unreadable-"), std::string::npos) << e.path();
  closeCoreAndHost();
}

// A core that stops for 7 s part way through a deadline command, right after the reset it stored
// (as a busy program does, longer than the host waits for an answer and shorter than the silence
// that has it replaced): once it answers again, either the new deadline runs and the command said
// so, or the countdown it replaced is back, to the millisecond, and the command said it was not
// carried out. The probe stops the core as soon as the file shows the reset, which may come after
// the command is through; the outcome must hold either way.
TEST_F(HostCommand, ACommandTheCoreStopsPartWayThroughLeavesTheCountdownOrTheNewOne) {
  ASSERT_NO_FATAL_FAILURE(start());
  const auto core = findWindowOf(kCoreWindowClass, 0, 2000);
  ASSERT_TRUE(core);
  const std::string pid = std::to_string(core->pid);
  int stoppedPartWay = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    const int64_t before = nowMs();
    ASSERT_EQ(handOver({"--for", "3h"}), 0);
    const json old = runningDeadline(before + 3 * kHourMs);
    auto sent = probe("answer-stopping " + shellQuote(windowsPath(configPath().string())) + " " + pid + " 7000 " +
                          shellQuote(windowsPath(host.appData())) + " " + shellQuote(windowsPath(host.localAppData())) +
                          " " + shellQuote(windowsPath(hostExe())) + " --for 2h",
                      60);
    ASSERT_EQ(probe("wait " + pid + " 0").exitCode, 3) << "the core that was busy for a while was ended";
    std::erase(sent.out, '\r');
    const size_t exitAt = sent.out.rfind("exit=");
    ASSERT_NE(exitAt, std::string::npos) << sent.out;
    const int exit = std::atoi(sent.out.c_str() + exitAt + 5);
    if (sent.out.find("stopped=1") != std::string::npos) ++stoppedPartWay;
    // A box the running host shows when the countdown was left in question.
    (void)probe("msgbox " + std::to_string(host.pid()) + " 1000", 20);
    ASSERT_TRUE(exit == 0 || exit == 1) << sent.out;
    const bool done = exit == 0;
    const auto settled = waitJson(configPath(), [&](const json& j) {
      return done ? j.value("end_at", int64_t(0)) < old.value("end_at", int64_t(0)) - 30 * 60'000
                  : j.value("end_at", int64_t(0)) == old.value("end_at", int64_t(0)) && j.value("running", false);
    });
    ASSERT_TRUE(settled) << (done ? "the command said done and the new deadline does not run"
                                  : "the command was refused and the countdown it replaced is not back")
                         << ": " << readFile(configPath()).value_or("") << "\n" << sent.out;
    for (const char* key : {"mode", "started", "running", "start_at", "total_ms", "precise_target"}) {
      if (!done) EXPECT_EQ((*settled)[key], old[key]) << key;
    }
  }
  RecordProperty("stopped_part_way", stoppedPartWay);
  closeCoreAndHost();
}

}  // namespace
}  // namespace qv::e2e
