/*
 * Walks the line once, one argument per pass of the outer loop, resolving quotes and backslash
 * runs while it copies characters.
 */
#include "common/command_line.h"

namespace qv {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
      if (line[i] == '\\') {
        size_t n = 1;
        while (i + n < line.size() && line[i + n] == '\\') ++n;
        if (i + n == line.size() || line[i + n] != '"') {
          arg.append(n, '\\');
          // Stops on the run's last backslash, because the loop's own ++i steps past it.
          i += n - 1;
          continue;
        }
        // Three backslashes before a quote append one backslash and a literal quote; two append
        // one, and the quote goes on to the grouping below.
        arg.append(n / 2, '\\');
        i += n;  // at the quote
        if (n % 2 == 1) {
          arg.push_back('"');
          continue;
        }
      }
      if (line[i] != '"') {
        arg.push_back(line[i]);
      } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        arg.push_back('"');
        ++i;
      } else {
        quoted = !quoted;
      }
    }
    args.push_back(std::move(arg));
  }
}

}  // namespace qv
