// Shared set-up of the model and persistence tests: a fixed clock, a clean model, and counters
// for the store and repaint requests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "common/clock.h"
#include "common/local_time.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"
#include "core/persist/config.h"

namespace qv::test {

inline int repaints = 0;

// Local time of the test zone (TZ=Europe/Berlin) as Unix ms.
inline int64_t localMs(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return *fromLocal(LocalTime{y, mo, d, h, mi, s}) + ms;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st = defaultState();
    uiTab = modeText(kModeDay);
    setDateDraft("");
    dayDraft = hourDraft = hhDraft = mmDraft = ssDraft = 0;
    repaints = 0;
    keepAwakeAsked.reset();
    seam().repaint = [] { ++repaints; };
    now = localMs(2026, 1, 10, 10, 15, 42, 700);
  }
  void TearDown() override { seam() = Seam{}; }

  // Runs `op` with a save worker attached and returns the snapshots it wrote.
  std::vector<State> savesDuring(const std::function<void()>& op) {
    static std::vector<State>* written;
    std::vector<State> out;
    written = &out;
    startSaveWorker([](const State& s) {
      written->push_back(s);
      return Status{};
    });
    op();
    stopSaveWorker();
    return out;
  }

  int64_t now = 0;
  ClockOverride clock{[this] { return now; }};
};

inline std::vector<unsigned char> bytesOf(const State& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(&s);
  return std::vector<unsigned char>(p, p + sizeof s);
}

}  // namespace qv::test
