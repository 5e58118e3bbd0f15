// Prints the cost of one encode, of one save (encode, write, rename) and the most writes that a
// burst of 10,000 changes causes.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"
#include "core/persist/codec.h"
#include "core/persist/config.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsPer(int n, Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; }

// Atomic because the save worker counts on its own thread while main resets and reads the number.
std::atomic<int> writes{0};

}  // namespace

int main() {
  namespace fs = std::filesystem;
  // A folder of its own keeps the benchmark off the real settings. APPDATA has to be set before
  // initConfig, which builds the path from it.
  const fs::path dir = fs::temp_directory_path() / ("qv_bench_" + std::to_string(getpid()));
  setenv("APPDATA", dir.c_str(), 1);
  qv::initConfig();
  qv::loadState();
  qv::st.Mode = qv::modeText(qv::kModePrecise);
  // The angle brackets send the encoder through its escaping, so the timing is not of plain text
  // alone.
  qv::st.VersionOverride = qv::internText("v1.4.00 <custom>");

  constexpr int kEncodes = 20000;
  size_t bytes = 0;
  auto t0 = Clock::now();
  for (int i = 0; i < kEncodes; ++i) {
    qv::st.Days = i;
    // Summing the sizes uses each result and gives the average length printed below.
    bytes += qv::encodeState(qv::st).size();
  }
  std::printf("encode: %.2f us per record (%zu bytes)\n", microsPer(kEncodes, Clock::now() - t0), bytes / kEncodes);

  constexpr int kSaves = 500;
  t0 = Clock::now();
  for (int i = 0; i < kSaves; ++i) {
    qv::st.Days = i;
    if (!qv::writeConfig(qv::st)) return 1;
  }
  std::printf("save (encode + write + rename): %.1f us\n", microsPer(kSaves, Clock::now() - t0));

  int most = 0;
  for (int burst = 0; burst < 10; ++burst) {
    writes = 0;
    qv::startSaveWorker([](const qv::State& s) {
      ++writes;
      return qv::writeConfig(s);
    });
    for (int i = 0; i < 10000; ++i) {
      qv::st.Hours = i;
      qv::saveState();
    }
    // Stopping waits for the pending write, so the count is final before it is compared. The
    // highest of ten bursts is reported, as the number depends on thread timing.
    qv::stopSaveWorker();
    most = std::max(most, writes.load());
  }
  std::printf("burst of 10000 changes: at most %d writes (10 bursts)\n", most);
  fs::remove_all(dir);
  return 0;
}
