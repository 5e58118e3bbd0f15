// What the host is asked to do by its command line: start (no arguments), remove itself, or show
// its usage. Portable, so every argument error is tested natively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace qv {

enum class HostAction { Start, Uninstall, Help };

// The process's exit codes beside 0: something could not be done, and a command line the host
// does not understand.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The arguments of a command line tail as Windows programs split it: blanks separate them,
// double quotes group, 2n backslashes before a quote give n and the quote groups, 2n+1 give n
// and a literal quote, other backslashes are literal, and "" inside quotes is one quote.
std::vector<std::string> splitCommandLine(std::string_view line);

// The action of a command line tail (the text after the program's name); an error naming the
// argument it does not understand.
Result<HostAction> parseHostArguments(std::string_view tail);

// The usage text shown for --help and after an argument error.
std::string usageText();

}  // namespace qv
