// Benchmark (prints figures, never fails on them): CPU time and working set of the host next to
// the core's under Wine, over a minute with the core idle and a minute with the compact widget
// shown and a countdown running. The length of each phase is QUORVELL_BENCH_SECONDS (60 by
// default). Needs the Windows build and an X display (tests/e2e/host_bench.sh sets one up).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/clock.h"
#include "common/files.h"
#include "contract/names.h"
#include "core/persist/codec.h"
#include "host/names.h"
#include "tests/e2e/core_geometry.h"
#include "tests/e2e/harness.h"

namespace {

using namespace qv;
using namespace qv::e2e;

// The Unix process of a Wine program of this prefix whose command line matches `pattern`. Its CPU
// time is read from /proc: Wine keeps no current times of other processes.
int unixPid(const std::string& pattern) {
  const char* prefix = std::getenv("WINEPREFIX");
  const auto r = run("for p in $(pgrep -f " + shellQuote(pattern) + "); do tr '\\0' '\\n' </proc/$p/environ | grep -qx " +
                     shellQuote(std::string("WINEPREFIX=") + (prefix ? prefix : "")) + " && echo $p; done | head -n 1");
  return r.out.empty() ? 0 : std::atoi(r.out.c_str());
}

// User plus system CPU time of a Unix process in milliseconds.
long cpuMs(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

std::string workingSet(unsigned winPid) {
  const auto r = probe("stats " + std::to_string(winPid));
  return r.exitCode == 0 ? r.out.substr(0, r.out.find_last_not_of("\r\n") + 1) : "unknown";
}

void phase(const char* name, int seconds, int hostUnix, int coreUnix, unsigned hostPid, unsigned corePid) {
  const long h0 = cpuMs(hostUnix), c0 = cpuMs(coreUnix);
  sleepMs(seconds * 1000);
  const long h = cpuMs(hostUnix) - h0, c = cpuMs(coreUnix) - c0;
  std::printf("%s, %d s:\n", name, seconds);
  std::printf("  host: %5ld ms CPU = %.3f %% of one core; %s\n", h, h / (seconds * 10.0), workingSet(hostPid).c_str());
  std::printf("  core: %5ld ms CPU = %.3f %% of one core; %s\n", c, c / (seconds * 10.0), workingSet(corePid).c_str());
}

}  // namespace

int main() {
  const int seconds = std::getenv("QUORVELL_BENCH_SECONDS") ? std::atoi(std::getenv("QUORVELL_BENCH_SECONDS")) : 60;
  WineApp host(winBuildDir() + "/host/Quorvell.exe");
  // A day countdown running since now, with the clock shown.
  State s{};
  s.Mode = TextRef::of("day");
  s.Days = 1;
  s.TotalMs = kDayMs;
  s.Started = s.Running = true;
  s.StartAt = nowMs();
  s.EndAt = s.StartAt + kDayMs;
  s.ShowClock = s.MinimizeToTray = true;
  s.SettingsVersion = 2;
  s.AutoDarkTheme = 1;
  const std::filesystem::path dir = std::filesystem::path(host.appData()) / kCoreDataFolder;
  std::filesystem::create_directories(dir);
  if (!writeFile(dir / kCoreConfigFile, encodeState(s)) || !host.launch()) {
    std::fprintf(stderr, "error: the host did not start\n");
    return 1;
  }
  const auto core = findWindowOf(kCoreWindowClass, 0, 30000);
  sleepMs(3000);  // start-up is not part of the steady state
  // The installed core is named after its version.
  const int hostUnix = unixPid("Quorvell\\.exe"), coreUnix = unixPid("Quorvell_core_.*\\.exe");
  if (!core || !hostUnix || !coreUnix) {
    std::fprintf(stderr, "error: the core window or the programs' processes were not found\n");
    return 1;
  }
  std::printf("host next to the core under Wine (a countdown running, the clock shown)\n");
  phase("core window shown", seconds, hostUnix, coreUnix, host.pid(), core->pid);

  clickAt(screenOfRegion(*core, "compact").X, screenOfRegion(*core, "compact").Y);
  if (!findWindowOf(host::kCompactClass, 0, 10000)) {
    std::fprintf(stderr, "error: the compact widget did not open\n");
    return 1;
  }
  sleepMs(2000);
  phase("compact widget shown", seconds, hostUnix, coreUnix, host.pid(), core->pid);
  host.postClose(core->hwnd);
  host.waitExit(10000);
  return 0;
}
