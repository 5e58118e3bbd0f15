// Carrying out a countdown command from the command line (a shortcut, a script) on the running
// core, through the same steps a person takes: the planner's apply and start, and the core's own
// buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/error.h"
#include "host/setup/arguments.h"
#include "host/names.h"
#include "host/ui/app.h"

namespace qv::host {

// What a command needs besides the core.
struct CommandIo {
  std::function<void(const AddonConfig&)> saveConfig;  // stores the add-on settings (last deadline)
  std::function<void()> enterCompact;                   // shows the compact widget
};

// A deadline must leave this much time when the steps begin: the core's drafts hold whole
// seconds, and switching, drafting, applying and starting take a moment of the core's frames.
inline constexpr int64_t kStartLeadMs = 2000;

// Makes `target` the core's running precise deadline, as the planner's apply and the core's start
// button do: resets a countdown under way, switches the core to its precise tab, clears the old
// countdown, writes the drafts, applies (giving the core the instant itself when the drafts read
// as another) and starts; then remembers the deadline the core counts to. Everything that
// can be checked is checked before the first press (the deadline far enough ahead, the core's
// file read, the core readable and on the page with its tabs), so a refusal then leaves the
// countdown as it was. A step that fails after that puts the countdown back as it was copied
// before the first press; the first failure is returned, saying so when the countdown the core
// answers with is not the one put back (leftCountdownChanged). The deadline is taken in whole
// seconds, as the drafts hold it, and remembered only once the countdown runs.
Status startDeadline(App& app, int64_t target, const std::function<void(const AddonConfig&)>& saveConfig);

// The failure of a command that left the countdown reset: a step failed after the reset and the
// core took or confirmed no put-back.
bool leftCountdownChanged(const Error& e);

// A deadline is started with startDeadline, a length counted from `nowMs`. Pause, resume and
// reset press the core's buttons, and hold when the core is already where they would bring it.
// The first failure is returned.
Status runCountdownCommand(App& app, const CountdownCommand& c, const CommandIo& io, int64_t nowMs);

// How a command handed over by another start ended; `why` holds a refusal's reason.
struct CommandEnd {
  CommandOutcome outcome = CommandOutcome::Refused;
  std::string why;
  bool countdownChanged = false;  // the countdown was left reset: the user is told even when a sender is
};

// Carries out a command another start handed over, as runCountdownCommand does, and tells how it
// ended. A core that does not answer is not pressed at all; one that stops answering on the way
// takes no further press. Either way the command ends as CoreSilent: it may not be carried out
// later, and its sender may not be told otherwise. `why` says "Quorvell 核心没有回应" then, unless
// the countdown was left reset, which it says.
CommandEnd carryOutCommand(App& app, const CountdownCommand& c, const CommandIo& io, int64_t nowMs);

// The countdown command in the text another start of the host handed over (its command line
// tail), read at `nowMs`; why it is refused otherwise.
Result<CountdownCommand> handedCommand(std::string_view text, int64_t nowMs);

}  // namespace qv::host
