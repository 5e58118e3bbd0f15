// The report of a failed start: one line in the host's error log and the text of its message box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Local time in RFC 3339 form with seconds and a numeric zone ("Z" for UTC), a space, the
// message, CR LF.
std::string errorLogLine(int64_t unixMs, std::string_view message);

// The message box text: the headline, the message and, when the log was written, where.
std::string startupErrorText(std::string_view message, const std::optional<std::filesystem::path>& logPath);

// Replaces the log in the host's data folder by one line for `message` (creating the folder
// first). Gives the log's path once it holds that line, nothing when it could not be written.
std::optional<std::filesystem::path> writeErrorLog(std::string_view message);

}  // namespace qv
