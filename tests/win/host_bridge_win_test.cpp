// The bridge against the real core under Windows: the build's address of the shared record, the
// core's own memory, its region list and its handling of the clicks the host sends.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/clock.h"
#include "common/local_time.h"
#include "contract/memory.h"
#include "host/bridge/core_bridge_win32.h"
#include "host/provision/embedded_win32.h"
#include "host/provision/launch_win32.h"
#include "tests/win/built_programs_win32.h"

namespace qv::host {
namespace {

namespace fs = std::filesystem;
using test::builtCore;

// The built core, started with a fresh configuration folder, and the bridge on it.
class RealCoreBridge : public ::testing::Test {
 protected:
  // APPDATA must be set before the launch, because a child process takes its copy of the
  // environment when it is created. A failed ASSERT here skips the test body but not TearDown, so
  // the members start out null and TearDown checks the window and the process.
  void SetUp() override {
    appData_ = fs::temp_directory_path() / L"qv_bridge_appdata";
    fs::remove_all(appData_);
    fs::create_directories(appData_);
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", appData_.c_str()));
    const auto window = launchCore(builtCore());
    ASSERT_TRUE(window) << window.error().message();
    window_ = *window;
    auto bridge = newCoreBridge(window_, embeddedCore().sharedRva);
    ASSERT_TRUE(bridge) << bridge.error().message();
    bridge_ = std::move(*bridge);
    // SYNCHRONIZE is enough to wait for the exit. The handle is the fixture's own, so it still
    // works after a test has closed the bridge.
    process_ = OpenProcess(SYNCHRONIZE, FALSE, bridge_->PID);
  }

  // The wait comes before the folder is removed, so a running core does not have its configuration
  // deleted under it. window_ is null when the launch failed or the test closed the core itself.
  void TearDown() override {
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (process_) {
      EXPECT_EQ(WaitForSingleObject(process_, 10000), DWORD(WAIT_OBJECT_0));
      CloseHandle(process_);
    }
    bridge_.reset();
    fs::remove_all(appData_);
  }

  // The core paints after it shows its window; waits for its first region list.
  std::vector<Hit> paintedHits() {
    // A failed read and an empty list are both retried, 100 times at 50 ms, so for about five
    // seconds. After that the caller gets an empty list and has to check for it.
    for (int i = 0; i < 100; ++i, Sleep(50)) {
      auto hits = bridge_->Hits();
      if (hits && !hits->empty()) return *hits;
    }
    return {};
  }

  fs::path appData_;
  HWND window_ = nullptr;
  HANDLE process_ = nullptr;
  std::unique_ptr<CoreBridge> bridge_;
};

TEST_F(RealCoreBridge, ReadsTheFreshCoresStateTabAndRegions) {
  auto state = bridge_->State();
  ASSERT_TRUE(state) << state.error().message();
  EXPECT_EQ(state->Mode, "");
  EXPECT_FALSE(state->Started);
  EXPECT_TRUE(state->MinimizeToTray);
  EXPECT_TRUE(state->ShowClock);
  EXPECT_EQ(state->CustomAccent, kDefaultCustomAccent);
  EXPECT_EQ(state->SettingsVersion, 2);
  // A failed read becomes "?", which matches no tab, so it shows up as a failed comparison.
  EXPECT_EQ(bridge_->UITab().value_or("?"), "day");
  EXPECT_FALSE(bridge_->Fullscreen());

  const std::vector<Hit> hits = paintedHits();
  for (const char* id : {"compact", "tab_day", "tab_hour", "tab_precise", "start"})
    EXPECT_TRUE(std::ranges::any_of(hits, [&](const Hit& h) { return h.ID == id; })) << id;
  const auto rect = bridge_->HitClientRect("tab_hour");
  ASSERT_TRUE(rect);
  RECT client{};
  GetClientRect(window_, &client);
  // The right and bottom edges are exclusive, so they may equal the client size but not pass it.
  EXPECT_TRUE(rect->Left >= 0 && rect->Left < rect->Right && rect->Right <= client.right);
  EXPECT_TRUE(rect->Top >= 0 && rect->Top < rect->Bottom && rect->Bottom <= client.bottom);
}

TEST_F(RealCoreBridge, ClicksReachTheCoreAndItsRequestIsTakenOnce) {
  ASSERT_FALSE(paintedHits().empty());
  // Nothing is pending before the click, so the request found further down can only come from it.
  EXPECT_FALSE(bridge_->ConsumeCompactRequest());
  ASSERT_TRUE(bridge_->ClickHit("tab_hour"));
  EXPECT_EQ(bridge_->UITab().value_or("?"), "hour");

  // The user's tab wins over the one the host names.
  ASSERT_TRUE(bridge_->ClearTimingSelections("day"));
  EXPECT_EQ(bridge_->State().value().Mode, "hour");

  ASSERT_TRUE(bridge_->ClickHit("compact"));
  EXPECT_TRUE(bridge_->ConsumeCompactRequest());
  EXPECT_FALSE(bridge_->ConsumeCompactRequest());
  EXPECT_FALSE(bridge_->ConsumeDatePlannerRequest());
}

TEST_F(RealCoreBridge, PreciseDraftsApplyAsTheDeadline) {
  ASSERT_FALSE(paintedHits().empty());
  ASSERT_TRUE(bridge_->ClickHit("tab_precise"));
  // The division drops the milliseconds, so the deadline falls on a whole second. It lies two
  // days, one hour, two minutes and three seconds ahead: 1,700,000,000,456 becomes
  // 1,700,176,523,000.
  const int64_t deadline = (nowMs() / 1000 + 2 * 86'400 + 3'723) * 1000;
  const auto drafted = bridge_->SetPreciseDraftAt(deadline);
  ASSERT_TRUE(drafted) << drafted.error().message();
  ASSERT_TRUE(bridge_->ClickHitForced("precise_apply"));
  const auto state = bridge_->State();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Mode, "precise");
  EXPECT_EQ(state->PreciseTarget, deadline);
}

TEST_F(RealCoreBridge, AnEndedCoreFailsEveryReadAndCloseClearsTheHandle) {
  PostMessageW(window_, WM_CLOSE, 0, 0);
  // The reads below must fail because the process is gone, so the test waits for its end first.
  // Clearing window_ keeps TearDown from posting to a dead window, while its wait on the ended
  // process returns at once.
  ASSERT_EQ(WaitForSingleObject(process_, 10000), DWORD(WAIT_OBJECT_0));
  window_ = nullptr;
  const auto state = bridge_->State();
  ASSERT_FALSE(state);
  EXPECT_TRUE(state.error().message().starts_with("ReadProcessMemory(")) << state.error().message();
  EXPECT_FALSE(bridge_->ConsumeCompactRequest());
  EXPECT_FALSE(bridge_->ClickHitForced("start"));
  bridge_->Close();
  EXPECT_EQ(bridge_->Process, nullptr);
  // A second Close must do no harm, and a read on the closed bridge must give an error.
  bridge_->Close();
  EXPECT_FALSE(bridge_->UITab());
}

}  // namespace
}  // namespace qv::host
