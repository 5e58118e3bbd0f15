#include "common/clock.h"
#include "host/model/countdown_view.h"
#include "host/ui/app.h"
#include "host/ui/finish_overlay.h"

namespace qv::host {
namespace {

bool isModeTab(std::string_view tab) { return tab == kModeDay || tab == kModeHour || tab == kModePrecise; }

// A change of the core's tab is the user's choice of another mode, which starts from nothing.
// Not when the core replaced its record and tab with its file's (a held file let go): the count
// is read after the tab, so a replacement that began before the tab was read shows in it. And
// never while a countdown is started, whatever changed the tab: the core shuts its tabs then.
void watchTab(App& app, int64_t now) {
  const Result<std::string> tab = app.core->UITab();
  const Result<CoreFile> file = app.core->File();
  if (!tab || !file || !isModeTab(*tab) || now < app.modeWatchAfter) return;
  const bool replaced = file->reads != app.coreRecordReads || file->reads % 2 != 0;
  app.coreRecordReads = file->reads;
  const bool usersChoice = app.uiTabInitialized && !replaced && !app.state.Started;
  const bool changed = *tab != app.lastUITab;
  // Remembered before clearing, so a failed clear is not retried for the same change.
  app.uiTabInitialized = true;
  app.lastUITab = *tab;
  if (!usersChoice || !changed) return;
  if (app.core->ClearTimingSelections(*tab)) {
    if (const Result<CoreState> s = app.core->State()) storeSnapshot(app, *s, now);
  }
}

void revealAtStartup(App& app, const HostWindows& w, int64_t now) {
  if (!app.startupRevealed) {
    if (now < app.startupRevealAt) return;
    w.revealCore();
    app.startupRevealed = true;
  } else if (now < app.startupGuardUntil && !app.state.MinimizeToTray && !app.state.CloseToTray && !w.coreVisible()) {
    // Something hid the core window while it was starting; a tray setting means that was meant.
    w.revealCore();
  }
}

void refreshCompact(App& app, const HostWindows& w) {
  const int64_t second = app.rem / 1000;
  CompactState& c = app.compact;
  const bool sameState = c.paintValid && app.state == c.lastState;
  if (sameState && second == c.lastSecond) return;
  w.repaintCompact(sameState ? CompactRepaint::Time : CompactRepaint::Whole);
  c.lastSecond = second;
  c.lastState = app.state;
  c.paintValid = true;
}

void stopFlashing(App& app, const HostWindows& w) {
  if (!app.finish.flashing) return;
  app.finish.flashing = false;
  w.stopFlash();
}

}  // namespace

void endFinish(App& app, const HostWindows& w) {
  const bool armed = dismissFinishState(app);
  w.hideFinish();
  stopFlashing(app, w);
  if (armed) w.showResetHint();
}

void storeSnapshot(App& app, const CoreState& s, int64_t nowMs) {
  app.state = s;
  app.rem = remainingMs(s, nowMs);
}

App newApp(const CoreControl& core, AddonConfig cfg, int64_t nowMs) {
  App app;
  app.core = &core;
  app.cfg = cfg;
  app.startupRevealAt = nowMs;
  app.startupGuardUntil = nowMs + kStartupGuardMs;
  app.modeWatchAfter = nowMs + kModeWatchDelayMs;
  return app;
}

bool resetHintOutdated(const App& app) {
  const CoreState& was = app.hint.snapshot;
  const CoreState& now = app.state;
  return app.rem > 0 || (was.Started && !now.Started) || now.StartAt != was.StartAt || now.EndAt != was.EndAt ||
         now.Mode != was.Mode || now.Days != was.Days || now.Hours != was.Hours || now.TotalMs != was.TotalMs ||
         now.PreciseTarget != was.PreciseTarget;
}

void tick(App& app, const HostWindows& w) {
  if (!w.coreExists()) {
    w.shutdown();
    return;
  }
  const Result<CoreState> snapshot = app.core->State();
  // One instant for every decision of this tick, taken right after the snapshot.
  const int64_t now = nowMs();
  if (snapshot) {
    storeSnapshot(app, *snapshot, now);
    watchTab(app, now);
    if (!app.compact.mode) revealAtStartup(app, w, now);
    // Taken in compact mode too, where it brings the widget forward: a request left raised would
    // reopen the widget as soon as it closes.
    if (app.core->ConsumeCompactRequest()) w.enterCompact();
    // A snooze chosen in the core's notification-area menu.
    if (const int64_t minutes = app.core->ConsumeSnoozeRequest()) w.snooze(minutes);
    // A planner request waits while the widget is shown.
    if (!app.compact.mode && app.core->ConsumeDatePlannerRequest()) w.showDatePlanner();
    if (app.compact.mode && w.compactExists()) refreshCompact(app, w);
    if (app.hint.active) {
      if (resetHintOutdated(app)) {
        w.hideResetHint();
      } else {
        w.showResetHint();
      }
    }
    // Whatever started, applied or reset a countdown (a command, the planner, the widget, the
    // core's own buttons), the finish of the last one is over.
    if (app.finish.visible && (app.rem > 0 || !app.state.Started)) endFinish(app, w);
    if (app.detector.Update(app.rem, app.state)) {
      w.showFinish();
      if (app.cfg.FinishSound) w.playFinishSound();
      w.flashCore();
      app.finish.flashing = true;
    }
  }
  // The user has seen it once the core window is in front.
  if (app.finish.flashing && w.coreForeground()) stopFlashing(app, w);
  if (app.finish.visible) {
    w.positionFinish();
    // The card takes the keyboard from the window it covers, when the finish finds it in front or
    // it comes forward (a click on the end balloon), never from another program or a menu.
    const bool front = w.countdownForeground();
    if (front && !app.finish.countdownWasForeground) w.focusFinish();
    app.finish.countdownWasForeground = front;
  }
}

}  // namespace qv::host
