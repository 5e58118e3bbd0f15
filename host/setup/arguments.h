// What the host is asked to do by its command line: start (no arguments), remove itself, show its
// usage, or carry out a countdown command for a shortcut or a script. Portable, so every argument
// error is tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/error.h"

namespace qv {

enum class HostAction { Start, Uninstall, Help, Command };

// A countdown command: a precise deadline a length from now (For) or at a local time (Until),
// then started; or the core's pause, resume or reset; or the compact widget.
enum class CommandKind : uint8_t { For, Until, Pause, Resume, Reset, Compact };
struct CountdownCommand {
  CommandKind kind = CommandKind::Pause;
  int64_t lengthMs = 0;  // For
  int64_t deadline = 0;  // Until, Unix ms
  bool operator==(const CountdownCommand&) const = default;
};

struct HostRequest {
  HostAction action = HostAction::Start;
  CountdownCommand command;  // with HostAction::Command
  bool operator==(const HostRequest&) const = default;
};

// How far ahead a command's deadline may lie, for a length and a local time alike.
inline constexpr int64_t kMaxCommandDays = 9999;
inline constexpr int64_t kMaxCommandMs = kMaxCommandDays * kDayMs;

// The process's exit codes beside 0: something could not be done, and a command line the host
// does not understand.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What a command line tail (the text after the program's name) asks for at `nowMs`; an error
// naming the argument it does not understand or the value it cannot take (a deadline already
// past included).
Result<HostRequest> parseHostArguments(std::string_view tail, int64_t nowMs);

// A length: whole numbers with the units d, h, m and s, each at most once and from days down
// ("25m", "2h", "1h30m", "90s"); more than nothing and at most kMaxCommandDays days.
Result<int64_t> parseDuration(std::string_view text);
// A local time "YYYY-MM-DD HH:MM", or with ":SS"; one the clocks skip is refused (fromLocal).
Result<int64_t> parseLocalDeadline(std::string_view text);

// The instant a For or Until command counts to from `nowMs`: a length ends on the next whole
// second (or on one), since the core's deadline holds whole seconds and must never come early.
int64_t commandDeadline(const CountdownCommand& c, int64_t nowMs);

// The usage text shown for --help and after an argument error.
std::string usageText();

}  // namespace qv
