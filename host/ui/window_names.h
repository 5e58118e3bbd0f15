// The names the host's windows are found by: their classes, and the messages a second start of
// the host sends the running host. Free of the platform, so the start-up code and the
// tests can use them.
#pragma once

#include <array>
#include <cstdint>

#include "contract/names.h"

namespace qv::host {

inline constexpr char kControllerClass[] = "Quorvell1400ControllerClean";
inline constexpr char kCompactClass[] = "Quorvell1400CompactClean";
inline constexpr char kFinishVeilClass[] = "Quorvell1400FinishVeilClean";
inline constexpr char kFinishCardClass[] = "Quorvell1400FinishCardClean";
inline constexpr char kResetHintClass[] = "Quorvell1400ResetHintClean";
inline constexpr char kDatePlannerClass[] = "Quorvell1400DatePlanner";

inline constexpr std::array kCompactClassWide = widenAscii(kCompactClass);
inline constexpr std::array kControllerClassWide = widenAscii(kControllerClass);

// Brings the widget forward and back onto a screen (the first private application message).
inline constexpr uint32_t kBringWidgetForward = 0x8000 + 1;
// Shows why a countdown command handed over by another start was refused, once its sender has
// its answer (the second private application message).
inline constexpr uint32_t kShowCommandFailure = 0x8000 + 2;

// A countdown command handed to the running host's controller window: the copied data's tag and
// its longest text (the command line tail, UTF-8).
inline constexpr uintptr_t kCountdownCommandTag = 0x51564331;  // "QVC1"
inline constexpr size_t kMaxCommandBytes = 1024;

}  // namespace qv::host
