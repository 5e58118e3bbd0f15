// The host's copy of the core's state record: the same fields in the same order, with the texts
// copied out of the core's memory. The all-zero value stands for "could not be read".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::host {

struct CoreState {
  std::string Mode;
  int64_t Days = 0;
  int64_t Hours = 0;
  int64_t TotalMs = 0;
  int64_t PreciseTarget = 0;
  int64_t PreviewRemaining = 0;
  bool Started = false;
  bool Running = false;
  int64_t EndAt = 0;
  int64_t StartAt = 0;
  int64_t PausedRemaining = 0;
  int64_t Reminder = 0;
  bool AutoStart = false;
  bool ReminderSent = false;
  int64_t Theme = 0;
  bool TopMost = false;
  bool MinimizeToTray = false;
  bool CloseToTray = false;
  bool ShowClock = false;
  bool KeepAwake = false;
  uint32_t CustomAccent = 0;
  uint32_t CustomHint = 0;
  int64_t SettingsVersion = 0;
  std::string VersionOverride;
  bool VersionLocked = false;
  bool AutoTheme = false;
  int64_t AutoDarkTheme = 0;

  // Field by field, texts by content: the compact view repaints when this changes.
  bool operator==(const CoreState&) const = default;
};

// The same countdown: its mode, choices, instants and whether it runs; the settings aside.
inline bool sameCountdown(const CoreState& a, const CoreState& b) {
  return a.Mode == b.Mode && a.Days == b.Days && a.Hours == b.Hours && a.TotalMs == b.TotalMs &&
         a.PreciseTarget == b.PreciseTarget && a.PreviewRemaining == b.PreviewRemaining && a.Started == b.Started &&
         a.Running == b.Running && a.EndAt == b.EndAt && a.StartAt == b.StartAt &&
         a.PausedRemaining == b.PausedRemaining && a.ReminderSent == b.ReminderSent;
}

inline constexpr std::string_view kModeDay = "day";
inline constexpr std::string_view kModeHour = "hour";
inline constexpr std::string_view kModePrecise = "precise";

}  // namespace qv::host
