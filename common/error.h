// Errors as values: a formatted message and an optional wrapped cause.
#pragma once

#include <cstdarg>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// printf-style formatting into a std::string.
std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrf(const char* fmt, va_list args);

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  // The message should already contain the cause's text (the "%w" of a format);
  // the cause stays retrievable.
  Error(std::string message, Error cause)
      : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }
  // The innermost error of the chain.
  const Error& root() const { return cause_ ? cause_->root() : *this; }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

// Wraps `cause`: the new message is `context` followed by ": " and the cause's message.
Error wrapError(std::string_view context, Error cause);

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }

}  // namespace qv
