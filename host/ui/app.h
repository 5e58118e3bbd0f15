// The host's one application record and the controller's tick. Everything here is portable: the
// tick reads the core through CoreControl and acts on windows through HostWindows, so its rules
// are tested with a fake core and a fake clock; the Windows side only carries them out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/bridge/core_control.h"
#include "host/config/addon_config.h"
#include "host/model/core_state.h"
#include "host/model/finish_detector.h"
#include "host/names.h"

namespace qv::host {

inline constexpr int64_t kTickIntervalMs = 100;
inline constexpr int64_t kStartupGuardMs = 1500;  // the core window is shown again while this lasts
inline constexpr int64_t kModeWatchDelayMs = 1000;  // tab changes count from here on

// A press over a button holds it (true: capture the mouse); the release acts on it only when it
// ends over the same button. Shared by the widget's and the planner's buttons.
template <class Button>
bool holdButton(Button& held, Button under) {
  held = under;
  return under != Button::None;
}
template <class Button>
Button releaseButton(Button& held, Button under) {
  const Button was = held;
  held = Button::None;
  return under == was ? was : Button::None;
}
// The mouse went to another window: nothing stays held. True when something was.
template <class Button>
bool dropButton(Button& held) {
  const Button was = held;
  held = Button::None;
  return was != Button::None;
}

enum class CompactButton : uint8_t { None, Close, Start, Pause, Reset };

// What of the widget a tick redraws: all of it, or only what one more second changes.
enum class CompactRepaint : uint8_t { Whole, Time };

// The compact widget and the core window it replaces.
struct CompactState {
  bool mode = false;    // the widget replaces the core window
  bool parked = false;  // the core window is off-screen
  Rect coreRect;        // the core window's screen rectangle before it was parked
  bool drag = false;
  Point dragCursor;     // screen cursor when the drag began
  Rect dragRect;        // widget rectangle when the drag began
  CompactButton pressedButton = CompactButton::None;  // held down, drawn pressed while captured
  // The keyboard: the button Tab reached or the last one clicked, and whether its ring shows (a
  // key was used since the last click).
  CompactButton focused = CompactButton::None;
  bool focusShown = false;
  bool pointerOver = false;  // the pointer is over the widget (it is opaque then)
  // What the last repaint request showed, so the tick repaints only on a change.
  bool paintValid = false;
  CoreState lastState;
  int64_t lastSecond = 0;
};

// The finish card's buttons: a new deadline that many minutes from now.
enum class FinishButton : uint8_t { None, Snooze5, Snooze15 };

struct FinishState {
  bool visible = false;
  // The keyboard on the card: the button Tab reached, and whether its ring shows (a key was used
  // since the last click); the button held down by the mouse.
  FinishButton focused = FinishButton::None;
  bool focusShown = false;
  FinishButton pressed = FinishButton::None;
  // The countdown's own window had the foreground at the last tick: the card takes the keyboard
  // when that window comes forward, not while it stays there.
  bool countdownWasForeground = false;
  bool placed = false;  // placed for lastBounds
  Rect lastBounds;
  bool flashing = false;  // the core window's taskbar button flashes for this finish
};

struct ResetHintState {
  bool active = false;  // wanted
  bool shown = false;
  bool placed = false;  // placed at lastRect with `topmost`, sized for `dpi`
  Rect lastRect;
  bool topmost = false;
  int32_t dpi = 96;
  CoreState snapshot;   // the core's state when the hint was armed
};

enum class PlannerButton : uint8_t { None, Apply, Cancel };

// Where the planner's keyboard is: a picker control (which then has the system's focus) or one of
// the drawn buttons (the planner window has it).
enum class PlannerStop : uint8_t { None, Date, Time, Cancel, Apply };

struct DatePlannerState {
  bool visible = false;
  PlannerButton pressed = PlannerButton::None;  // held down, drawn pressed while the mouse is captured
  PlannerStop focus = PlannerStop::None;
  bool focusShown = false;  // a key moved the focus since the last click: its ring shows
};

struct App {
  const CoreControl* core = nullptr;
  AddonConfig cfg;
  AddonFile addonFile;  // what the settings in use stand for on disk
  CoreState state;  // the latest snapshot read successfully
  int64_t rem = 0;  // remaining ms computed from `state` in the latest successful tick
  FinishDetector detector;

  int64_t startupRevealAt = 0;
  int64_t startupGuardUntil = 0;
  bool startupRevealed = false;
  bool uiTabInitialized = false;
  std::string lastUITab;
  uint8_t coreRecordReads = 0;  // the core's count of file reads at the last tab watch
  int64_t modeWatchAfter = 0;

  CompactState compact;
  FinishState finish;
  ResetHintState hint;
  DatePlannerState planner;
};

// The record at the start of the host's interface (`nowMs` taken once).
App newApp(const CoreControl& core, AddonConfig cfg, int64_t nowMs);

// Takes a snapshot of the core read at `nowMs` as the latest.
void storeSnapshot(App& app, const CoreState& s, int64_t nowMs);

// What the tick does to windows. Members default to doing nothing; the queries default to a
// core window that exists and is visible and no widget window.
struct HostWindows {
  std::function<bool()> coreExists = [] { return true; };
  std::function<bool()> coreVisible = [] { return true; };
  std::function<bool()> compactExists = [] { return false; };
  // Destroys the host's windows, gives the core window back and ends the message loop.
  std::function<void()> shutdown = [] {};
  std::function<void()> revealCore = [] {};
  // Shows the widget in place of the core window, or brings it forward when it is shown.
  std::function<void()> enterCompact = [] {};
  std::function<void()> showDatePlanner = [] {};
  std::function<void(CompactRepaint)> repaintCompact = [](CompactRepaint) {};
  std::function<void()> hideResetHint = [] {};
  // Creates the hint window if needed and places it.
  std::function<void()> showResetHint = [] {};
  std::function<void()> showFinish = [] {};
  std::function<void()> hideFinish = [] {};
  std::function<void()> positionFinish = [] {};
  // A finish is heard and seen outside the window: the system's notification sound, and the core
  // window's taskbar button flashing until it is activated (unless it is in front already).
  std::function<void()> playFinishSound = [] {};
  std::function<void()> flashCore = [] {};
  std::function<void()> stopFlash = [] {};
  std::function<bool()> coreForeground = [] { return false; };
  // Whether the countdown's own window has the foreground: the core window, or the widget while
  // it stands in for it, or the finish veil over them; not while that window shows a menu.
  std::function<bool()> countdownForeground = [] { return false; };
  // Gives the finish card the keyboard.
  std::function<void()> focusFinish = [] {};
  // Starts a new deadline that many minutes from now, as a countdown command does.
  std::function<void(int64_t minutes)> snooze = [](int64_t) {};
};

// While the host runs, the core counts as stuck once it has answered no check for this long:
// ending it costs the user the window they are working with, so the host waits out a few of
// the start's checks. A check another start asks for decides at once, as the start itself would.
inline constexpr int64_t kStuckWhileRunningMs = 4 * int64_t(kCoreAnswerMs);

// The checks of whether the core's window answers, made one after another.
class SilenceWatch {
 public:
  // Takes the result of a check sent at `sentMs` and over at `nowMs`, `asked` when another start
  // asked for it: true when the core counts as stuck.
  bool stuck(bool answered, bool asked, int64_t sentMs, int64_t nowMs) {
    if (answered) {
      silentSince_.reset();
      return false;
    }
    if (!silentSince_) silentSince_ = sentMs;
    return asked || nowMs - *silentSince_ >= kStuckWhileRunningMs;
  }

 private:
  std::optional<int64_t> silentSince_;  // when the first unanswered check of a row was sent
};

// One pass of the controller's loop, every 100 ms.
void tick(App& app, const HostWindows& w);

// The finish overlay goes, and the taskbar button stops flashing: the user dismissed it, or the
// countdown moved on (a new one started or applied, or it was reset). The reset hint is armed
// while the finished countdown is still there at zero.
void endFinish(App& app, const HostWindows& w);

// True when the reset hint armed with `app.hint.snapshot` should go: time is left again, the
// countdown it was armed for is no longer started, or another countdown was chosen.
bool resetHintOutdated(const App& app);

}  // namespace qv::host
