// The few file-system and environment calls that differ between Windows and other systems.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace qv {

// An environment variable as UTF-8; empty when unset.
std::string envVar(const char* name);

// The running process's id.
unsigned long processId();

// Renames `from` over `to`, replacing an existing file.
Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A path from UTF-8 text (Windows would read a narrow string in the ANSI code page).
inline std::filesystem::path pathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
inline std::string utf8Of(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace qv

namespace qv {

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> readFile(const std::filesystem::path& p);

// Why a file could not be read: there is none; another program holds it open without sharing
// or has locked it (worth trying again shortly); anything else.
enum class ReadFailure { Missing, Busy, Failed };
// The whole file, opened so that it shares reading, writing and deleting with other programs.
std::expected<std::string, ReadFailure> readFileShared(const std::filesystem::path& p);
// As readFileShared, trying again every 100 ms while the file is busy, until `patience` has passed.
std::expected<std::string, ReadFailure> readFileSharedWaiting(const std::filesystem::path& p,
                                                              std::chrono::milliseconds patience);

// Creates or truncates `p` and writes `bytes`; the error names the path.
Status writeFile(const std::filesystem::path& p, std::string_view bytes);

// Where a file that could not be read is kept before it is replaced: beside it, its name followed
// by ".unreadable-YYYYMMDD-HHMMSS" in the local time of `nowMs`.
std::filesystem::path unreadableCopyPath(const std::filesystem::path& file, int64_t nowMs);

}  // namespace qv
