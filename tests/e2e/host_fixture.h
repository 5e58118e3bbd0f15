// What the host's whole-program tests share: the JSON files the programs write, read and waited
// for; waiting for a window to go; a seeded countdown that ends soon.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/files.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {

inline constexpr int kHostWaitMs = 15000;

// A zone without summer time that the Windows programs' C library reads as the tests' C library
// does, so local dates and times agree on both sides.
inline void useSharedTimeZone() {
  setenv("TZ", "QVT-3", 1);
  tzset();
}

inline std::optional<nlohmann::json> readJson(const std::filesystem::path& p) {
  const auto text = readFile(p);
  if (!text) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Polls the file until it parses and `ok` holds.
inline std::optional<nlohmann::json> waitJson(const std::filesystem::path& p,
                                              const std::function<bool(const nlohmann::json&)>& ok) {
  const int64_t end = nowMs() + kHostWaitMs;
  do {
    if (const auto j = readJson(p); j && ok(*j)) return j;
    sleepMs(100);
  } while (nowMs() < end);
  return std::nullopt;
}

// Polls until no visible window of the class belongs to the process.
inline bool waitHidden(const std::string& cls, unsigned pid) {
  const int64_t end = nowMs() + kHostWaitMs;
  while (findWindowOf(cls, pid, 0)) {
    if (nowMs() > end) return false;
    sleepMs(100);
  }
  return true;
}

// An hour countdown running since an hour before `endAt`.
inline State hourCountdownEndingAt(int64_t endAt) {
  State s = defaultState();
  s.Mode = modeText(kModeHour);
  s.Hours = 1;
  s.TotalMs = kHourMs;
  s.Started = s.Running = true;
  s.EndAt = endAt;
  s.StartAt = endAt - kHourMs;
  s.PausedRemaining = kHourMs;
  return s;
}

}  // namespace qv::e2e
