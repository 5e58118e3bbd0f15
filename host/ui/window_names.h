// The names the host's windows are found by: their classes, and the message a second start of
// the host sends the running host's widget. Free of the platform, so the start-up code and the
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

// Brings the widget forward and back onto a screen (the first private application message).
inline constexpr uint32_t kBringWidgetForward = 0x8000 + 1;

}  // namespace qv::host
