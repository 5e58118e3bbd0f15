// The countdown engine: choosing a day or hour count, start, pause, resume, reset, the remaining
// time, the reminder level and keep-awake. Every operation that changes st stores and repaints;
// a refused one changes, stores and repaints nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/countdown_text.h"

namespace qv {

RunState runState();

inline constexpr int64_t kMaxDays = 9999;
inline constexpr int64_t kMaxHours = 24;

bool canStart();
// No duration chosen: Mode "none", or empty as in a fresh installation, which behaves the same.
bool noModeChosen();
int64_t remaining();         // ms, never negative
int64_t remainingSeconds();  // whole seconds, rounded up

void setDay(int64_t v);
void setHourLive(int64_t v, bool persist);
void startCountdown();
void pauseCountdown();
void resumeCountdown();
void resetCountdown();
void toggleReminder();

// Footer label of a reminder level; unknown levels read like level 0.
std::string_view reminderText(int64_t level);

inline constexpr uint32_t kEsContinuous = 0x80000000;
inline constexpr uint32_t kEsSystemRequired = 0x1;
// The execution-state flags the keep-awake request asks for now.
uint32_t keepAwakeFlags();
// The flags last asked of the system; none before the first request.
inline std::optional<uint32_t> keepAwakeAsked;
// Issues the keep-awake request.
void applyKeepAwake();
// Issues it when the flags asked for now differ from those last asked: each tick does, so a
// countdown that was running when the program stopped keeps the system awake from the start.
void keepAwakeInStep();

// Arithmetic on instants and durations read from a file that may hold anything.
int64_t satAdd(int64_t a, int64_t b);
int64_t satSub(int64_t a, int64_t b);
int64_t satMul(int64_t a, int64_t b);

}  // namespace qv
