// The report of a failed start: one line added to the host's error log and the text of its
// message box.
#pragma once

#include <cstddef>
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

// The log keeps the newest reports that fit in this many bytes (some hundreds of lines): one more
// drops the oldest whole lines first.
inline constexpr size_t kErrorLogBound = 64 * 1024;

// The log's text `log` with `line` added at its end, the oldest whole lines dropped so that it
// fits in `bound` (a line longer than that alone is kept whole).
std::string appendedErrorLog(std::string_view log, std::string_view line, size_t bound);

// Adds one line for `message` to the log in the host's data folder, within kErrorLogBound
// (creating the folder first). Gives the log's path once it holds that line, nothing when it could
// not be written.
std::optional<std::filesystem::path> writeErrorLog(std::string_view message);

}  // namespace qv
