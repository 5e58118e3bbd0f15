#include "host/ui/command.h"

#include "host/ui/date_planner.h"

namespace qv::host {
namespace {

// Presses one of the core's buttons and checks that the core got where the press leads.
Status press(const CoreControl& core, std::string_view id, const std::function<bool(const CoreState&)>& reached,
             const char* refused) {
  if (!core.ClickHitForced(id)) return fail(refused);
  const Result<CoreState> after = core.State();
  if (!after) return std::unexpected(after.error());
  return reached(*after) ? Status{} : fail(refused);
}

bool running(const CoreState& s) { return s.Started && s.Running; }
bool paused(const CoreState& s) { return s.Started && !s.Running && s.PausedRemaining > 0; }

}  // namespace

Status runCountdownCommand(App& app, const CountdownCommand& c, const CommandIo& io, int64_t nowMs) {
  const CoreControl& core = *app.core;
  if (c.kind == CommandKind::Compact) {
    io.enterCompact();
    return {};
  }
  if (c.kind == CommandKind::For || c.kind == CommandKind::Until) {
    const int64_t target = commandDeadline(c, nowMs);
    DatePlannerIo planner;
    planner.chosen = [target]() -> Result<int64_t> { return target; };
    planner.saveConfig = io.saveConfig;
    planner.hide = [] {};
    if (Status applied = applyDatePlanner(app, planner); !applied) return applied;
    // The core enables its start button once it shows the new deadline; the click waits for that.
    if (!core.ClickHit("start")) return fail("无法开始倒计时");
    const Result<CoreState> after = core.State();
    if (!after) return std::unexpected(after.error());
    return running(*after) ? Status{} : fail("无法开始倒计时");
  }
  const Result<CoreState> now = core.State();
  if (!now) return std::unexpected(now.error());
  switch (c.kind) {
    case CommandKind::Pause:
      if (paused(*now)) return {};
      if (!running(*now)) return fail("没有正在运行的倒计时");
      return press(core, "pause", paused, "无法暂停倒计时");
    case CommandKind::Resume:
      if (running(*now)) return {};
      if (!paused(*now)) return fail("没有已暂停的倒计时");
      return press(core, "resume", running, "无法继续倒计时");
    case CommandKind::Reset:
      if (!now->Started) return {};
      return press(core, "reset", [](const CoreState& s) { return !s.Started; }, "无法重置倒计时");
    default:
      return {};
  }
}

}  // namespace qv::host
