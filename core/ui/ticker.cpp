#include "core/ui/ticker.h"

#include "common/clock.h"
#include "common/local_time.h"
#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/titles.h"
#include "core/persist/config.h"
#include "core/screens/screens.h"
#include "core/ui/glance.h"
#include "core/ui/system.h"

namespace qv {
namespace {

constexpr std::string_view kReminderTitle = "倒计时提醒";
constexpr std::string_view kEndTitle = "倒计时结束";
constexpr std::string_view kSaveFailedTitle = "无法保存";
constexpr std::string_view kSaveRecoveredTitle = "已恢复保存";
constexpr std::string_view kAutoStartFailedTitle = "设置未生效";
constexpr std::string_view kFileHeldTitle = "暂时无法读取倒计时";
constexpr std::string_view kFileReadTitle = "已读取倒计时";

// The early reminder's threshold of a level, 0 for levels without one.
int64_t reminderThreshold(int64_t level) {
  if (level == kReminderLevelHour) return kHourMs;
  if (level == kReminderLevelDay) return kDayMs;
  return 0;
}

// One notice when saving starts failing and one when it works again, not one per attempt.
void reportWorkers() {
  if (savesFailing() != saveFailureShown) {
    saveFailureShown = !saveFailureShown;
    if (saveFailureShown) {
      seam().trayBalloon(kSaveFailedTitle, "更改暂时无法保存到 " + configPath + "，稍后会自动重试");
    } else {
      seam().trayBalloon(kSaveRecoveredTitle, "更改已保存到 " + configPath);
    }
  }
  if (revertFailedAutoStart())
    seam().trayBalloon(kAutoStartFailedTitle, "开机自动启动的更改没有生效，已恢复原来的设置");
}

// A countdown.json held by another program at start: said once, and read as soon as it is let
// go, replacing the defaults shown meanwhile.
void takeHeldFile() {
  if (!configHeld) return;
  if (!heldFileShown) {
    heldFileShown = true;
    seam().trayBalloon(kFileHeldTitle, configPath +
                                           " 正被其他程序占用。读取到它之前显示的是默认设置，所做的更改不会保存；"
                                           "一旦可以读取，会自动换成其中的倒计时");
  }
  if (!rereadHeldConfig()) return;
  seam().recolorWindow();
  seam().applyTopMost();
  applyKeepAwake();
  seam().repaint();
  seam().trayBalloon(kFileReadTitle, "已从 " + configPath + " 读取倒计时");
}

// The host put a countdown back into the record (a command of its failed half way, after the
// core's own reset had stored the reset): stored and shown as a change of the user's would be.
void takePutBackRecord() {
  uint8_t& request = qvCoreShared.ext.storeRequest;
  if (!request) return;
  request = 0;
  applyKeepAwake();
  saveState();
  seam().repaint();
}

// Keeps the clock and the displayed seconds, sends the reminder and finishes a run that is up.
void advance() {
  const int64_t now = nowMs();
  const int64_t sec = now / 1000;
  if (sec != lastClockSec) {
    lastClockSec = sec;
    currentClock = formatDateTime(toLocal(now));
    if (st.ShowClock) seam().repaintArea(clockLineRect(fullscreen));
  }
  autoThemeTick(st, now);

  if (!(st.Started && st.Running)) return;
  const int64_t visible = remainingSeconds();
  if (visible != lastVisibleSec) {
    lastVisibleSec = visible;
    for (const Rect& r : countdownSecondRects(fullscreen)) seam().repaintArea(r);
  }

  const int64_t r = remaining();
  const int64_t threshold = reminderThreshold(st.Reminder);
  if (!st.ReminderSent && r > 0 && threshold > 0 && r <= threshold) {
    const std::string lead = st.Reminder == kReminderLevelHour ? "距离目标还有不到 1 小时" : "距离目标还有不到 1 天";
    seam().trayBalloon(kReminderTitle, lead + " · " + autoTitle());
    st.ReminderSent = true;
    saveState();
  }
  if (r > 0) return;

  st.Running = false;
  st.PausedRemaining = 0;
  // The host's finish card takes the keyboard when this window has it.
  seam().allowHostForeground();
  applyKeepAwake();
  saveState();
  if (st.Reminder != 0) seam().trayBalloon(kEndTitle, autoTitle());
  seam().repaint();
}

}  // namespace

void timerTick() {
  takeHeldFile();
  takePutBackRecord();
  reportWorkers();
  advance();
  keepAwakeInStep();
  // Every tick, so a start, pause or reset shows outside the window within one tick too.
  updateGlance();
}

}  // namespace qv
