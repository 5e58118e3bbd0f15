// Cost of the controller tick's reads against the running core: the state record, the mode tab
// and both request flags, as one tick makes them, next to one bare 1-byte ReadProcessMemory in
// the same run. Prints the median and the 95th percentile over 1000 ticks and the number of
// process-memory calls one steady tick makes. Starts the built core with a fresh data folder.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/bridge/core_bridge_win32.h"
#include "host/provision/embedded_win32.h"
#include "host/provision/launch_win32.h"
#include "tests/win/built_programs_win32.h"
#include "tests/win/win_test_support.h"

namespace {

using namespace qv;
using namespace qv::host;

constexpr int kTicks = 1000;

struct Figures {
  double median, p95;
};

template <class F>
Figures measure(F&& once) {
  std::vector<double> us;
  us.reserve(kTicks);
  for (int i = 0; i < kTicks; ++i) {
    const double t0 = nowUs();
    once();
    us.push_back(nowUs() - t0);
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 95 / 100]};
}

}  // namespace

int wmain() {
  const std::filesystem::path appData = std::filesystem::temp_directory_path() / L"qv_bridge_bench";
  std::filesystem::remove_all(appData);
  std::filesystem::create_directories(appData);
  SetEnvironmentVariableW(L"APPDATA", appData.c_str());

  const auto window = launchCore(test::builtCore());
  if (!window) {
    std::fprintf(stderr, "error: %s\n", window.error().message().c_str());
    return 1;
  }
  // Count the process-memory calls a tick makes by wrapping the real ones.
  long calls = 0;
  ProcessCalls counted = win32ProcessCalls();
  counted.read = [&calls, read = counted.read](void* p, uint64_t a, void* out, size_t n) {
    ++calls;
    return read(p, a, out, n);
  };
  counted.write = [&calls, write = counted.write](void* p, uint64_t a, const void* data, size_t n) {
    ++calls;
    return write(p, a, data, n);
  };
  auto opened = newCoreBridge(*window, embeddedCore().sharedRva);
  if (!opened) {
    std::fprintf(stderr, "error: %s\n", opened.error().message().c_str());
    return 1;
  }
  const CoreBridge& real = **opened;
  CoreBridge bridge(counted, real.Hwnd, real.PID, real.Process, real.Base, embeddedCore().sharedRva);
  Sleep(1000);  // past the core's start-up

  bool ok = true;
  const auto tickReads = [&] {
    ok &= bool(bridge.State());
    ok &= bool(bridge.UITab());
    bridge.ConsumeCompactRequest();
    bridge.ConsumeDatePlannerRequest();
  };
  calls = 0;
  tickReads();
  const long perTick = calls;
  const Figures tick = measure(tickReads);
  const uint64_t flag = real.Base + embeddedCore().sharedRva;
  const Figures bare = measure([&] {
    unsigned char b;
    SIZE_T n = 0;
    ok &= ReadProcessMemory(real.Process, reinterpret_cast<LPCVOID>(flag), &b, 1, &n) && n == 1;
  });
  bridge.Process = nullptr;  // the handle belongs to the opened bridge
  PostMessageW(*window, WM_CLOSE, 0, 0);

  if (!ok) {
    std::fprintf(stderr, "error: a read failed\n");
    return 1;
  }
  std::printf("host tick reads against the running core under Wine, %d ticks:\n", kTicks);
  std::printf("  tick (state, tab, two flags): median %8.1f us, p95 %8.1f us\n", tick.median, tick.p95);
  std::printf("  bare 1-byte read:             median %8.1f us, p95 %8.1f us\n", bare.median, bare.p95);
  std::printf("  ratio of medians: %.1f; process-memory calls per steady tick: %ld\n", tick.median / bare.median,
              perTick);
  return 0;
}
