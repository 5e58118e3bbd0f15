// The host's controller around a running core under Wine: what it does when the user switches
// the core's mode tab, and that it ends with the core.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/files.h"
#include "contract/names.h"
#include "host/names.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

using nlohmann::json;


bool clickScreen(Point p) {
  return run("xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) + " click 1").exitCode == 0;
}

TEST(HostController, ASwitchOfTheCoresTabClearsTheChosenDuration) {
  WineApp host(winBuildDir() + "/host/Quorvell.exe");
  ASSERT_TRUE(host.launch());
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  ASSERT_TRUE(core);
  sleepMs(1500);  // tab changes count after the host's first second
  ASSERT_TRUE(clickScreen(screenOfRegion(*core, "day_7")));
  sleepMs(500);
  ASSERT_TRUE(clickScreen(screenOfRegion(*core, "tab_hour")));
  sleepMs(800);  // a few ticks of the host

  // The host clears the core's memory; the core stores it when it closes.
  ASSERT_TRUE(host.postClose(core->hwnd));
  EXPECT_TRUE(host.waitExit(10000)) << "the host did not end with its core";
  const std::filesystem::path config = std::filesystem::path(host.appData()) / kCoreDataFolder / kCoreConfigFile;
  const json stored = json::parse(readFile(config).value_or(""), nullptr, false);
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["mode"], "hour");
  EXPECT_EQ(stored["days"], 0);
  EXPECT_EQ(stored["total_ms"], 0);
  EXPECT_EQ(stored["started"], false);
  EXPECT_EQ(probe(std::string("count ") + kCoreWindowClass).out, "n=0\r\n");
  for (const char* hostClass : {host::kControllerClass, host::kCompactClass})
    EXPECT_EQ(probe(std::string("count ") + hostClass).out, "n=0\r\n") << hostClass;
}

}  // namespace
}  // namespace qv::e2e
