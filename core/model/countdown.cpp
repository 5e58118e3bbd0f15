#include "core/model/countdown.h"

#include <algorithm>
#include <limits>

#include "common/clock.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"

namespace qv {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

void storeAndRepaint() {
  saveState();
  seam().repaint();
}

bool isPrecise() { return textIs(st.Mode, kModePrecise); }

// Makes `v` units the chosen length of `mode`: `own` is that mode's count field, `other` the
// other mode's, which a real choice clears and a choice of 0 leaves alone.
void chooseLength(std::string_view mode, int64_t v, int64_t unitMs, int64_t& own, int64_t& other) {
  own = v;
  if (v != 0) {
    st.Mode = modeText(mode);
    other = 0;
    st.PreciseTarget = 0;
    st.TotalMs = st.PreviewRemaining = v * unitMs;
  } else {
    st.Mode = modeText(kModeNone);
    st.TotalMs = st.PreviewRemaining = 0;
  }
}

}  // namespace

int64_t satAdd(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_add_overflow(a, b, &r) ? (b > 0 ? kMax : kMin) : r;
}

int64_t satSub(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_sub_overflow(a, b, &r) ? (b < 0 ? kMax : kMin) : r;
}

int64_t satMul(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? ((a < 0) != (b < 0) ? kMin : kMax) : r;
}

RunState runState() {
  if (!st.Started) return RunState::Idle;
  if (st.Running) return RunState::Running;
  return st.PausedRemaining > 0 ? RunState::Paused : RunState::Finished;
}

bool canStart() {
  if (st.Started) return false;
  const std::string_view tab = textView(uiTab);
  if (textView(st.Mode) != tab) return false;
  if (tab == kModeDay) return st.Days > 0;
  if (tab == kModeHour) return st.Hours > 0;
  if (tab == kModePrecise) return st.PreciseTarget > nowMs();
  return false;
}

bool noModeChosen() {
  const std::string_view mode = textView(st.Mode);
  return mode.empty() || mode == kModeNone;
}

int64_t remaining() {
  if (!st.Started) return std::max<int64_t>(st.PreviewRemaining, 0);
  if (st.Running) {
    const int64_t deadline = isPrecise() ? st.PreciseTarget : st.EndAt;
    return std::max<int64_t>(satSub(deadline, nowMs()), 0);
  }
  return std::max<int64_t>(st.PausedRemaining, 0);
}

int64_t remainingSeconds() {
  const int64_t r = remaining();
  return r / 1000 + (r % 1000 != 0);
}

void setDay(int64_t v) {
  if (st.Started) return;
  v = std::clamp<int64_t>(v, 0, kMaxDays);
  dayDraft = v;
  chooseLength(kModeDay, v, kDayMs, st.Days, st.Hours);
  storeAndRepaint();
}

void setHourLive(int64_t v, bool persist) {
  if (st.Started) return;
  v = std::clamp<int64_t>(v, 0, kMaxHours);
  hourDraft = v;
  chooseLength(kModeHour, v, kHourMs, st.Hours, st.Days);
  if (persist) saveState();
  seam().repaint();
}

void startCountdown() {
  if (!canStart()) return;
  const int64_t t = nowMs();
  if (isPrecise()) {
    const int64_t r = satSub(st.PreciseTarget, t);
    if (r <= 0) return;
    st.TotalMs = st.PreviewRemaining = r;
    st.EndAt = st.PreciseTarget;
  } else {
    st.EndAt = satAdd(t, st.TotalMs);
  }
  st.StartAt = t;
  st.PausedRemaining = st.TotalMs;
  st.Started = st.Running = true;
  st.ReminderSent = false;
  applyKeepAwake();
  storeAndRepaint();
}

void pauseCountdown() {
  if (!(st.Started && st.Running)) return;
  st.PausedRemaining = remaining();
  st.Running = false;
  applyKeepAwake();
  storeAndRepaint();
}

void resumeCountdown() {
  if (!st.Started || st.Running || st.PausedRemaining <= 0) return;
  const int64_t e = satAdd(nowMs(), st.PausedRemaining);
  if (isPrecise()) st.PreciseTarget = e;
  st.EndAt = e;
  st.Running = true;
  applyKeepAwake();
  storeAndRepaint();
}

void resetCountdown() {
  seam().endInteraction();
  const State old = st;
  State s;
  s.Mode = old.Mode;
  s.Days = old.Days;
  s.Hours = old.Hours;
  s.PreciseTarget = old.PreciseTarget;
  s.Reminder = old.Reminder;
  s.AutoStart = old.AutoStart;
  s.Theme = old.Theme;
  s.TopMost = old.TopMost;
  s.MinimizeToTray = old.MinimizeToTray;
  s.CloseToTray = old.CloseToTray;
  s.ShowClock = old.ShowClock;
  s.KeepAwake = old.KeepAwake;
  s.CustomAccent = old.CustomAccent;
  s.CustomHint = old.CustomHint;
  s.SettingsVersion = 2;
  s.VersionOverride = old.VersionOverride;
  s.VersionLocked = old.VersionLocked;
  s.AutoTheme = old.AutoTheme;
  s.AutoDarkTheme = old.AutoDarkTheme;
  const std::string_view mode = textView(s.Mode);
  if (mode == kModeDay) {
    s.TotalMs = s.PreviewRemaining = satMul(s.Days, kDayMs);
    uiTab = modeText(kModeDay);
  } else if (mode == kModeHour) {
    s.TotalMs = s.PreviewRemaining = satMul(s.Hours, kHourMs);
    uiTab = modeText(kModeHour);
  } else if (mode == kModePrecise) {
    s.TotalMs = s.PreviewRemaining = std::max<int64_t>(satSub(s.PreciseTarget, nowMs()), 0);
    uiTab = modeText(kModePrecise);
  }
  st = s;
  applyKeepAwake();
  storeAndRepaint();
}

void toggleReminder() {
  // Floor remainders keep a stored level outside 0..3 (even a negative one) on the cycle.
  const auto mod4 = [](int64_t v) { return ((v % 4) + 4) % 4; };
  st.Reminder = mod4(mod4(st.Reminder) + 1);
  storeAndRepaint();
}

std::string_view reminderText(int64_t level) {
  switch (level) {
    case 1: return "提醒：提前1小时";
    case 2: return "提醒：提前1天";
    case 3: return "提醒：仅到期";
    default: return "提醒：关闭";
  }
}

uint32_t keepAwakeFlags() {
  return kEsContinuous | (st.KeepAwake && st.Started && st.Running ? kEsSystemRequired : 0);
}

void applyKeepAwake() {
  keepAwakeAsked = keepAwakeFlags();
  seam().setExecutionState(*keepAwakeAsked);
}

void keepAwakeInStep() {
  if (keepAwakeAsked != keepAwakeFlags()) applyKeepAwake();
}

}  // namespace qv
