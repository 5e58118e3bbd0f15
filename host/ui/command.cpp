#include "host/ui/command.h"

#include "common/clock.h"
#include "host/names.h"

namespace qv::host {
namespace {

constexpr char kDeadlinePast[] = "结束时间必须晚于当前时间";
constexpr char kDeadlineTooClose[] = "结束时间离现在太近，来不及开始倒计时";
constexpr char kNoPreciseTab[] = "无法切换到精确时间模块";
constexpr char kResetRefused[] = "无法重置倒计时";
constexpr char kStartRefused[] = "无法开始倒计时";
constexpr char kApplyRefused[] = "无法应用精确截止时间";
constexpr char kNotPutBack[] = "原来的倒计时已被重置，未能放回";
constexpr char kPutBackUnsaved[] = "原来的倒计时已被重置，核心恢复回应后才会放回";
// The cause that marks a failure which left the countdown other than it was.
constexpr char kLeftChanged[] = "countdown left changed";

// Presses one of the core's buttons and checks that the core got where the press leads.
Status press(const CoreControl& core, std::string_view id, const std::function<bool(const CoreState&)>& reached,
             const char* refused) {
  if (!core.ClickHitForced(id)) return fail(refused);
  const Result<CoreState> after = core.State();
  if (!after) return std::unexpected(after.error());
  return reached(*after) ? Status{} : fail(refused);
}

// The core's applied deadline is `deadline`, set directly when the drafts gave it another.
Status setExactTarget(const CoreControl& core, int64_t deadline) {
  const Result<CoreState> applied = core.State();
  if (!applied) return std::unexpected(applied.error());
  if (applied->PreciseTarget == deadline) return {};
  if (Status set = core.SetPreciseTarget(deadline, deadline - nowMs()); !set) return set;
  const Result<CoreState> corrected = core.State();
  if (!corrected) return std::unexpected(corrected.error());
  return corrected->PreciseTarget == deadline ? Status{} : fail(kApplyRefused);
}

bool running(const CoreState& s) { return s.Started && s.Running; }
bool stopped(const CoreState& s) { return !s.Started; }
bool paused(const CoreState& s) { return s.Started && !s.Running && s.PausedRemaining > 0; }

// The steps that replace the core's countdown with the running deadline, from the first press.
Status replaceCountdown(App& app, int64_t deadline, bool started) {
  const CoreControl& core = *app.core;
  // The core shuts its mode tabs while a countdown is started (running, paused or ended): its tab
  // command does nothing then, even for a forced click. The new deadline replaces that countdown,
  // so the core's own reset ends it first, as a press of its reset button would.
  if (started) {
    if (Status reset = press(core, "reset", stopped, kResetRefused); !reset) return reset;
  }
  if (!core.ClickHit("tab_precise")) return fail(kNoPreciseTab);
  if (Status cleared = core.ClearTimingSelections(kModePrecise); !cleared) return cleared;
  // The tick must not take this switch for a tab change of the user's.
  app.uiTabInitialized = true;
  app.lastUITab = kModePrecise;
  if (Status drafted = core.SetPreciseDraftAt(deadline); !drafted) return drafted;
  // The core shows the drafts before its apply button takes them.
  core.Repaint();
  if (!core.ClickHitForced("precise_apply")) return fail(kApplyRefused);
  // A deadline in the hour the clocks pass twice when they are put back reads as the earlier of
  // its two instants from the drafts: the core is given the instant itself then.
  if (Status exact = setExactTarget(core, deadline); !exact) return exact;
  // The core enables its start button once it shows the new deadline; the click waits for that.
  if (!core.ClickHit("start")) return fail(kStartRefused);
  const Result<CoreState> after = core.State();
  if (!after) return std::unexpected(after.error());
  if (!running(*after) || after->EndAt != deadline) return fail(kStartRefused);
  return {};
}

// A countdown command does nothing while the core shows defaults in place of a held file: the
// file's countdown replaces them, and what the command did with them, once it is read.
Status fileRead(const CoreControl& core) {
  const Result<CoreFile> file = core.File();
  if (!file) return std::unexpected(file.error());
  return file->held ? fail(kCountdownFileHeldText) : Status{};
}

}  // namespace

bool leftCountdownChanged(const Error& e) { return e.cause() && e.cause()->message() == kLeftChanged; }

Status startDeadline(App& app, int64_t target, const std::function<void(const AddonConfig&)>& saveConfig) {
  const CoreControl& core = *app.core;
  const int64_t now = nowMs();
  if (target <= now) return fail(kDeadlinePast);
  // The core's drafts hold whole seconds: that is the deadline it counts to, and remembered.
  const int64_t deadline = target / 1000 * 1000;
  if (deadline - now < kStartLeadMs) return fail(kDeadlineTooClose);
  if (Status read = fileRead(core); !read) return read;
  // Taken before the first press, to put back whatever the steps changed when one fails.
  const Result<CountdownCopy> before = core.CopyCountdown();
  if (!before) return std::unexpected(before.error());
  const CoreState& state = before->state;
  // The presses below are on the core's main page: another page open (settings) would stop them
  // half way, after the reset.
  if (!core.Shows("tab_precise") || (state.Started && !core.Shows("reset"))) return fail(kNoPreciseTab);
  const Status replaced = replaceCountdown(app, deadline, state.Started);
  if (replaced) {
    app.cfg.LastDeadline = deadline;
    saveConfig(app.cfg);
    return {};
  }
  const Result<CoreState> failedAt = core.State();
  const bool changed = !failedAt || !sameCountdown(*failedAt, state);
  const Status putBack = core.RestoreCountdown(*before);
  // The tab the countdown was put back with is no choice of the user's either.
  if (const Result<std::string> tab = core.UITab()) app.lastUITab = *tab;
  if (!changed) return replaced;
  const bool answers = core.Answers();
  if (putBack && answers) return replaced;
  // The core's reset may be all that stays: said with the reason.
  const char* left = putBack ? kPutBackUnsaved : kNotPutBack;
  return std::unexpected(Error(strf("%s；%s", replaced.error().message().c_str(), left), Error(kLeftChanged)));
}

Status runCountdownCommand(App& app, const CountdownCommand& c, const CommandIo& io, int64_t nowMs) {
  const CoreControl& core = *app.core;
  if (c.kind == CommandKind::Compact) {
    io.enterCompact();
    return {};
  }
  if (c.kind == CommandKind::For || c.kind == CommandKind::Until)
    return startDeadline(app, commandDeadline(c, nowMs), io.saveConfig);
  if (Status read = fileRead(core); !read) return read;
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
      return press(core, "reset", stopped, kResetRefused);
    default:
      return {};
  }
}

CommandEnd carryOutCommand(App& app, const CountdownCommand& c, const CommandIo& io, int64_t nowMs) {
  const CommandEnd silent{CommandOutcome::CoreSilent, kCoreSilentText};
  if (!app.core->Answers()) return silent;
  const Status done = runCountdownCommand(app, c, io, nowMs);
  if (done) return {CommandOutcome::Done, {}};
  const bool changed = leftCountdownChanged(done.error());
  // A step the core did not answer fails the way a refusal does; asked once more, it tells which.
  if (!app.core->Answers()) return {CommandOutcome::CoreSilent, changed ? done.error().message() : silent.why, changed};
  return {CommandOutcome::Refused, done.error().message(), changed};
}

Result<CountdownCommand> handedCommand(std::string_view text, int64_t nowMs) {
  if (text.size() > kMaxCommandBytes) return fail(strf("命令过长（最多 %llu 字节）", static_cast<unsigned long long>(kMaxCommandBytes)));
  const Result<HostRequest> request = parseHostArguments(text, nowMs);
  if (!request) return std::unexpected(request.error());
  if (request->action != HostAction::Command) return fail("不是倒计时命令");
  return request->command;
}

}  // namespace qv::host
