// Carrying out a countdown command from the command line (a shortcut, a script) on the running
// core, through the same steps a person takes: the planner's apply and the core's own buttons.
#pragma once

#include <cstdint>
#include <functional>

#include "common/error.h"
#include "host/setup/arguments.h"
#include "host/ui/app.h"

namespace qv::host {

// What a command needs besides the core.
struct CommandIo {
  std::function<void(const AddonConfig&)> saveConfig;  // stores the add-on settings (last deadline)
  std::function<void()> enterCompact;                   // shows the compact widget
};

// A deadline is applied as the date planner applies it, counted from `nowMs`, then started with
// the core's start button. Pause, resume and reset press the core's buttons, and hold when the
// core is already where they would bring it. The first failure is returned.
Status runCountdownCommand(App& app, const CountdownCommand& c, const CommandIo& io, int64_t nowMs);

}  // namespace qv::host
