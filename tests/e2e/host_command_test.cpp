// The host's countdown commands under Wine, as a shortcut or a script gives them: a deadline a
// length from now or at a local time, through a host that starts with it and through one that
// runs already, ends in the core exactly as the planner's apply and the start button leave it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/files.h"
#include "common/local_time.h"
#include "contract/names.h"
#include "host/ui/window_names.h"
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
    endOwnersOf(kCoreWindowClass);
  }
  void TearDown() override { endOwnersOf(kCoreWindowClass); }

  fs::path configPath() const { return fs::path(host.appData()) / kCoreDataFolder / kCoreConfigFile; }

  // Runs a second host with the arguments on the same folders and gives its exit code.
  int handOver(const std::vector<std::string>& args) {
    std::string command = "answer - " + shellQuote(windowsPath(host.appData())) + " " +
                          shellQuote(windowsPath(host.localAppData())) + " " + shellQuote(windowsPath(hostExe()));
    for (const std::string& a : args) command += " " + shellQuote(a);
    const auto r = probe(command, 60);
    const size_t exit = r.out.rfind("exit=");
    return r.exitCode == 0 && exit != std::string::npos ? std::atoi(r.out.c_str() + exit + 5) : -1;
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
  endOwnersOf(kCoreWindowClass);
  EXPECT_TRUE(host.waitExit(15000));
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

}  // namespace
}  // namespace qv::e2e
