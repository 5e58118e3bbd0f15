// Command lines as Windows programs split them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The arguments of a command line tail as Windows programs split it: blanks separate them,
// double quotes group, 2n backslashes before a quote give n and the quote groups, 2n+1 give n
// and a literal quote, other backslashes are literal, and "" inside quotes is one quote.
std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace qv
