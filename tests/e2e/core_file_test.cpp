// countdown.json as a busy Windows machine treats it: held open by another program while the
// core starts, a folder that takes no writes for a while, and a core of another session saving
// into the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "contract/names.h"
#include "core/persist/codec.h"
#include "tests/e2e/access_reading.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kClass(kCoreWindowClass);

class CoreFile : public ::testing::Test {
 protected:
  std::string statePath() const {
    return (std::filesystem::path(app.appData()) / kCoreDataFolder / kCoreConfigFile).string();
  }

  json stored() const {
    std::ifstream in(statePath(), std::ios::binary);
    return json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), nullptr,
                       false);
  }

  // "days" of countdown.json; -1 while there is no whole file.
  int64_t storedDays() const {
    const json j = stored();
    return j.is_object() ? j.value("days", int64_t(-1)) : -1;
  }

  void quit(const WindowInfo& w) {
    ASSERT_TRUE(app.postClose(w.hwnd));
    ASSERT_TRUE(app.waitExit(10000)) << "the core did not end after WM_CLOSE";
  }

  // Starts the core with a folder where it writes its temporary file, so that every save fails as
  // without write access, and clicks 7 days; the blocker is removed to let saves through again.
  std::optional<WindowInfo> launchAndChooseSevenDaysUnsaved(fs::path& blocker) {
    if (!app.launch()) return std::nullopt;
    const auto w = app.findWindow(kClass);
    if (!w) return std::nullopt;
    blocker = statePath() + "." + std::to_string(app.pid()) + ".tmp";
    fs::create_directories(blocker);
    const Point p = centre(logicalToClient(regionOf("day_7"), w->clientW, w->clientH, logicalSize(false)));
    if (probe("click " + std::to_string(w->hwnd) + " " + std::to_string(p.X) + " " + std::to_string(p.Y)).exitCode != 0)
      return std::nullopt;
    return w;
  }

  WineApp app{winBuildDir() + "/core/Quorvell_core.exe"};
};

// Held by another program while the core starts, as backup, sync and scanning tools do at sign-in:
// briefly, and past the core's wait at start. The core shows the file's countdown once it is let
// go, and never writes defaults over it or keeps it aside as unreadable.
TEST_F(CoreFile, AFileHeldOpenWhileTheCoreStartsKeepsItsCountdown) {
  const std::string original = R"({"mode":"day","days":3,"total_ms":259200000,"theme":4,"settings_version":2})";
  for (const int heldMs : {1500, 5000, 8000}) {
    SCOPED_TRACE(heldMs);
    fs::remove_all(fs::path(statePath()).parent_path());
    fs::create_directories(fs::path(statePath()).parent_path());
    std::ofstream(statePath(), std::ios::binary) << original;
    // Returns once the file is let go.
    ASSERT_TRUE(app.launchHolding(statePath(), heldMs));
    const auto w = app.findWindow(kClass);
    ASSERT_TRUE(w) << "no core window appeared";
    const Reading t = readUntil(*w, [](const Reading& r) {
      const Child* days = r.named("自定义天数");
      return days && days->value == "3";
    });
    ASSERT_TRUE(t.named("自定义天数"));
    EXPECT_EQ(t.named("自定义天数")->value, "3") << "the core does not show the file's countdown";
    quit(*w);
    std::ifstream in(statePath(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json j = json::parse(after, nullptr, false);
    ASSERT_TRUE(j.is_object()) << after;
    EXPECT_EQ(j["mode"], "day");
    EXPECT_EQ(j["days"], 3);
    EXPECT_EQ(j["theme"], 4);
    for (const auto& e : fs::directory_iterator(fs::path(statePath()).parent_path()))
      EXPECT_EQ(e.path().filename().string().find(".unreadable-"), std::string::npos) << e.path();
  }
}

TEST_F(CoreFile, AChangeTheFolderRefusedIsSavedOnceItTakesWritesAgain) {
  fs::path blocker;
  const auto w = launchAndChooseSevenDaysUnsaved(blocker);
  ASSERT_TRUE(w) << "no core window appeared, or it took no click";
  sleepMs(1500);
  EXPECT_NE(storedDays(), 7) << "saved through a folder that takes no writes";

  fs::remove(blocker);
  // No further input: the core tries again by itself.
  for (const int64_t end = nowMs() + 8000; nowMs() < end && storedDays() != 7;) sleepMs(200);
  const json j = stored();
  ASSERT_TRUE(j.is_object()) << "the refused change was never saved";
  EXPECT_EQ(j["days"], 7);
  EXPECT_EQ(j["mode"], "day");
  quit(*w);
}

// A change that cannot be written when the window closes for good is not dropped without a word:
// the user is asked, and a retry once the folder takes writes again saves the change.
TEST_F(CoreFile, AChangeThatCannotBeSavedAtCloseIsNotDroppedSilently) {
  fs::path blocker;
  const auto w = launchAndChooseSevenDaysUnsaved(blocker);
  ASSERT_TRUE(w) << "no core window appeared, or it took no click";
  ASSERT_TRUE(app.postClose(w->hwnd));
  ASSERT_TRUE(findWindowOf("#32770", app.pid(), 15000, true)) << "the core closed without a word about the change";
  fs::remove(blocker);
  // Retry (IDRETRY) once the folder takes writes again.
  const CommandResult box = probe("msgbox " + std::to_string(app.pid()) + " 15000 4", 40);
  ASSERT_EQ(box.exitCode, 0) << box.out;
  EXPECT_NE(box.out.find("无法把倒计时保存到"), std::string::npos) << box.out;
  ASSERT_TRUE(app.waitExit(10000)) << "the core did not end after the save went through";
  EXPECT_EQ(storedDays(), 7);
}

// The core switches between 7 and 30 days as fast as it takes clicks, so it saves all along.
std::thread clickDays(const WindowInfo& w, int ms, const std::string& session) {
  const Point a = centre(logicalToClient(regionOf("day_7"), w.clientW, w.clientH, logicalSize(false)));
  const Point b = centre(logicalToClient(regionOf("day_30"), w.clientW, w.clientH, logicalSize(false)));
  const std::string args = "clicks " + std::to_string(w.hwnd) + " " + std::to_string(a.X) + " " +
                           std::to_string(a.Y) + " " + std::to_string(b.X) + " " + std::to_string(b.Y) + " " +
                           std::to_string(ms);
  return std::thread([args, ms, session] { probe(args, ms / 1000 + 30, session); });
}

// Reads the file all through `ms`; the number of reads that found it torn, and of all reads.
std::pair<int, int> tornReads(const std::string& path, int ms) {
  int reads = 0, torn = 0;
  for (const int64_t end = nowMs() + ms; nowMs() < end; ++reads) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    torn += !text.empty() && !decodeState(text);
    sleepMs(5);
  }
  return {torn, reads};
}

// One core per session: a second start in the same session ends and leaves the file to the first.
TEST_F(CoreFile, ASecondCoreInTheSameSessionEnds) {
  ASSERT_TRUE(app.launch());
  const auto w = app.findWindow(kClass);
  ASSERT_TRUE(w) << "no core window";
  WineApp second(winBuildDir() + "/core/Quorvell_core.exe", app);
  ASSERT_TRUE(second.launch());
  EXPECT_TRUE(second.waitExit(10000)) << "a second core kept running";
  EXPECT_FALSE(second.findWindow(kClass, 0, /*visibleOnly=*/false)) << "a second core opened a window";
  quit(*w);
}

// A core whose window is busy a while (its threads stopped, as a slow save or a stalled machine
// holds them) has not been silent for the whole stuck bound, however long it has run: a core
// started meanwhile leaves it running and ends by itself.
TEST_F(CoreFile, ACoreBusyForAWhileIsNotEndedByASecondStart) {
  const int64_t launched = nowMs();
  ASSERT_TRUE(app.launch());
  const auto w = app.findWindow(kClass);
  ASSERT_TRUE(w) << "no core window";
  // Past the stuck bound by its age, which alone once made it stuck.
  while (nowMs() < launched + kStuckCoreAfterMs) sleepMs(200);
  ASSERT_EQ(probe("suspend " + std::to_string(app.pid())).exitCode, 0);
  WineApp second(winBuildDir() + "/core/Quorvell_core.exe", app);
  ASSERT_TRUE(second.launch());
  EXPECT_TRUE(second.waitExit(30000)) << "the second core kept running";
  EXPECT_FALSE(app.waitExit(0)) << "the busy core was ended";
  ASSERT_EQ(probe("resume " + std::to_string(app.pid())).exitCode, 0);
  EXPECT_EQ(probe("ping " + std::to_string(w->hwnd) + " 10000").exitCode, 0) << "the first core does not answer";
  quit(*w);
}

// Copies started together (a double click repeated, autostart meeting the user): one stays, and
// every other ends by itself with the already-running status, none ended by another copy; also
// when the machine stalls while they wait, so that the one that took the marker shows its window
// only after the others have waited their first while.
TEST_F(CoreFile, CopiesStartedTogetherLeaveOneThatNoneOfThemEnded) {
  constexpr int kCopies = 5;
  const std::string alreadyRunning = std::to_string(kCoreAlreadyRunningExit);
  const struct {
    const char* name;
    int stallMs;
  } cases[] = {{"at once", 0}, {"stalled as they wait", 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = probe("copies " + std::to_string(kCopies) + " " + std::to_string(c.stallMs) + " " +
                             shellQuote(kCoreInstanceMarker) + " " + shellQuote(windowsPath(app.appData())) + " " +
                             shellQuote(windowsPath(app.localAppData())) + " " +
                             shellQuote(windowsPath(winBuildDir() + "/core/Quorvell_core.exe")),
                         90);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const size_t at = r.out.rfind("exit=");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::vector<std::string> codes;
    for (std::string rest = r.out.substr(at + 5, r.out.find_first_of("\r\n", at) - at - 5);;) {
      const size_t comma = rest.find(',');
      codes.push_back(rest.substr(0, comma));
      if (comma == std::string::npos) break;
      rest.erase(0, comma + 1);
    }
    ASSERT_EQ(codes.size(), size_t(kCopies)) << r.out;
    EXPECT_EQ(std::ranges::count(codes, "-1"), 1) << r.out;
    EXPECT_EQ(std::ranges::count(codes, alreadyRunning), kCopies - 1) << "a copy was ended by another: " << r.out;
    const auto w = findWindowOf(kClass, 0, 30000);
    ASSERT_TRUE(w) << "no core window";
    EXPECT_TRUE(probe("count " + kClass).out.starts_with("n=1\r")) << "more than one core window";
    ASSERT_EQ(probe("close " + std::to_string(w->hwnd)).exitCode, 0);
    ASSERT_EQ(probe("wait " + std::to_string(w->pid) + " 10000").exitCode, 0) << "the core that stayed did not end";
  }
}

// The same user signed in twice shares the roaming folder: two cores, one per session, saving
// all along into one file always leave it whole.
TEST_F(CoreFile, TwoSessionsSavingIntoOneFolderAlwaysLeaveAWholeFile) {
  constexpr int kClickingMs = 10000;
  const std::string session = otherSession();
  ASSERT_FALSE(session.empty()) << "no second Wine prefix";
  ASSERT_TRUE(app.launch());
  const auto w1 = app.findWindow(kClass);
  ASSERT_TRUE(w1) << "no core window";
  WineApp other(winBuildDir() + "/core/Quorvell_core.exe", app, session);
  ASSERT_TRUE(other.launch());
  auto w2 = other.findWindow(kClass, 30000);
  ASSERT_TRUE(w2) << "no core window in the other session";
  // Each core names its temporary file by its process id. Two sessions of one Windows never share
  // one, but two Wine servers may both hand out the same: the other core is then started again,
  // and a Wine server gives a new process an id it has not given before.
  if (other.pid() == app.pid()) {
    ASSERT_TRUE(other.postClose(w2->hwnd));
    ASSERT_TRUE(other.waitExit(10000));
    ASSERT_TRUE(other.launch());
    w2 = other.findWindow(kClass, 30000);
    ASSERT_TRUE(w2) << "no core window in the other session";
  }
  ASSERT_NE(app.pid(), other.pid()) << "both cores got the same process id from their Wine servers";
  std::thread c1 = clickDays(*w1, kClickingMs, ""), c2 = clickDays(*w2, kClickingMs, session);
  const auto [torn, reads] = tornReads(statePath(), kClickingMs);
  c1.join();
  c2.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const int64_t days = storedDays();
  EXPECT_TRUE(days == 7 || days == 30) << "the file left is not a save of either: days " << days;
  quit(*w1);
  ASSERT_TRUE(other.postClose(w2->hwnd));
  EXPECT_TRUE(other.waitExit(10000)) << "the other session's core did not end";
  endOtherSession();
}

}  // namespace
}  // namespace qv::e2e
