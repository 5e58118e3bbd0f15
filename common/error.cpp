/*
 * Formats text into strings and wraps one error in another.
 */
#include "common/error.h"

#include <cstdio>
#include <vector>

namespace qv {

std::string vstrf(const char* fmt, va_list args) {
  // The measuring pass uses up the list it is given, so it runs on a copy and args stays usable
  // for the second pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A formatting failure (negative) gives an empty string, just as empty output does.
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string strf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = vstrf(fmt, args);
  va_end(args);
  return out;
}

Error wrapError(std::string_view context, Error cause) {
  std::string msg(context);
  msg += ": ";
  msg += cause.message();
  return Error(std::move(msg), std::move(cause));
}

}  // namespace qv
