// The autostart switch against a fake registry tool behind the seam: a tool that cannot
// start, one that fails, and toggles racing the worker; and the session's end.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "common/files.h"
#include "core/persist/codec.h"
#include "core/ui/system.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::repaints;

constexpr std::string_view kProgram = "C:\\Q\\Quorvell_core.exe";

// The three outcomes told apart: exit code 0, an error instead of an exit code, and exit code 1.
enum class Tool { Works, CannotStart, Fails };

// Replaces the program path and the registry tool with fakes. The fake logs each call and keeps in
// registry whether the entry would exist now.
class AutoStartTest : public test::UiTest {
 protected:
  void SetUp() override {
    // The base fixture goes first so that the hooks set below are not replaced by its own setup.
    UiTest::SetUp();
    Seam& w = seam();
    w.programPath = [] { return std::string(kProgram); };
    w.runRegistryTool = [this](const std::vector<std::string>& args) -> Result<uint32_t> {
      // The tool may run on the worker's thread. The tests read registry and calls only when no
      // worker is running, and so take no lock.
      std::lock_guard lock(mu);
      // Logged before the outcome is chosen, so calls that fail are counted too.
      calls.push_back(args);
      if (tool == Tool::CannotStart) return fail("CreateProcessW: error 2");
      if (tool == Tool::Fails) return 1u;
      // Reached only when the tool works: a failed call leaves the registry as it was.
      registry = args.front() == "add";
      return 0u;
    };
  }

  std::mutex mu;
  Tool tool = Tool::Works;
  bool registry = false;
  std::vector<std::vector<std::string>> calls;
};

TEST_F(AutoStartTest, TheToolMustStartAndEndWithExitCodeZero) {
  const std::pair<Tool, bool> cases[] = {{Tool::Works, true}, {Tool::CannotStart, false}, {Tool::Fails, false}};
  for (const auto& [t, ok] : cases) {
    tool = t;
    calls.clear();
    EXPECT_EQ(bool(setAutoStartRegistry(true)), ok) << int(t);
    // Exactly one call even after a failure, so there is no second try. The size must hold before
    // calls[0] is read.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], autoStartArguments(true, kProgram));
  }
}

// The switch goes on at once and the tool's outcome arrives later, through the next tick. On
// failure that tick turns the switch off, saves the state again, repaints once and shows one
// balloon; on success it does none of this.
TEST_F(AutoStartTest, AChangeThatDidNotTakeEffectPutsTheSwitchBackWithANotice) {
  const std::pair<Tool, bool> cases[] = {{Tool::Works, true}, {Tool::CannotStart, false}, {Tool::Fails, false}};
  for (const auto& [t, took] : cases) {
    SCOPED_TRACE(int(t));
    tool = t;
    win.balloons.clear();
    st.AutoStart = false;
    seam().requestAutoStart = requestAutoStart;
    startAutoStartWorker();
    setSettingBool("autostart", true);
    // The worker is stopped before the tick, so the outcome is already there for the tick to pick
    // up.
    stopAutoStartWorker();
    (void)takeSaved();
    repaints = 0;
    st.ShowClock = false;  // the clock's own repaints aside
    timerTick();
    EXPECT_EQ(st.AutoStart, took);
    const auto saved = takeSaved();
    EXPECT_EQ(saved.has_value(), !took);
    if (saved) {
      EXPECT_FALSE(saved->AutoStart);
    }
    EXPECT_EQ(repaints, took ? 0 : 1);
    ASSERT_EQ(win.balloons.size(), took ? 0u : 1u);
    if (!took) {
      EXPECT_EQ(win.balloons[0].first, "设置未生效");
    }
  }
}

TEST_F(AutoStartTest, QuickTogglesEndInTheStateOfTheLastOne) {
  // The tool takes a different while each time, as separate processes do.
  seam().runRegistryTool = [toolRandom = std::mt19937(11), real = seam().runRegistryTool](
                                     const std::vector<std::string>& args) mutable {
    // Between 0 and 2.999 ms, so a later call may well be quicker than an earlier one.
    std::this_thread::sleep_for(std::chrono::microseconds(toolRandom() % 3000));
    return real(args);
  };
  // A fixed seed gives the same sequence of pauses on each run.
  std::mt19937 random(7);
  seam().requestAutoStart = requestAutoStart;
  for (int trial = 0; trial < 20; ++trial) {
    st.AutoStart = registry = false;
    calls.clear();
    startAutoStartWorker();
    // Even steps switch on. With 10 toggles the last step is 9 and switches off; with 11 it is 10
    // and switches on.
    const int toggles = 10 + trial % 2;  // the last one switches off, then on
    for (int i = 0; i < toggles; ++i) {
      setSettingBool("autostart", i % 2 == 0);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
    }
    stopAutoStartWorker();
    timerTick();
    EXPECT_EQ(registry, toggles % 2 == 1) << "trial " << trial;
    EXPECT_EQ(st.AutoStart, registry) << "trial " << trial;
  }
  EXPECT_TRUE(win.balloons.empty());
}

// The session ends while the save worker cannot write a change and an edit is open: both are in
// the file once the window has answered. A held file is not written.
class SessionEnd : public test::UiTest {};

TEST_F(SessionEnd, WritesWhatTheWorkerCouldNotAndAnOpenEdit) {
  const std::string path = configPath;
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qv_session_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  configPath = (folder / "countdown.json").string();
  const std::string before = encodeState(st);
  std::ofstream(configPath, std::ios::binary) << before;
  // This writer fails each time, so the theme set next cannot reach the file through the worker.
  startSaveWorker([](const State&) { return Status(fail("disk full")); });
  st.Theme = 4;
  saveState();
  startEditor("day", {100, 100, 200, 140});
  // Typed but not yet confirmed: st.Days gets the 12 only when the end of the session closes the
  // editor.
  win.editorText = "12";

  ASSERT_TRUE(saveAtSessionEnd());
  auto saved = decodeState(readFile(configPath).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->st.Theme, 4);
  EXPECT_EQ(saved->st.Days, 12);
  EXPECT_FALSE(win.editorShown);

  // While held, the call reports false and the file must keep theme 4 although the state has 5.
  configHeld = true;
  st.Theme = 5;
  EXPECT_FALSE(saveAtSessionEnd());
  saved = decodeState(readFile(configPath).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->st.Theme, 4) << "written over a file that was not read";
  configHeld = false;
  stopSaveWorker();
  std::filesystem::remove_all(folder);
  configPath = path;
}

}  // namespace
}  // namespace qv
