// The host's two edits of the core's configuration, made while no core of its own runs: clearing
// a stored version override at every start, and resetting the run state after a failed launch.
// Every key and value not named here is kept as it is, integers as integers: the core reads no
// other number form and would drop the whole file for one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// How deep containers may nest in the configuration, its top-level object included. The core
// writes no nesting at all; a deeper file counts as unreadable here, as malformed JSON does.
inline constexpr int kMaxCoreConfigNesting = 64;

// The configuration with a non-empty text "version_override" set to "", or nothing when there
// is nothing to clear or the bytes are not a JSON object (or one nested too deep).
std::optional<std::string> withoutVersionOverride(std::string_view config);

// The configuration with the run-state keys reset (bytes that are not a JSON object become an
// object of those keys alone), or nothing when it cannot be written out.
std::optional<std::string> withRunStateCleared(std::string_view config);

// Clears the override in the file at coreConfigPath(); failures leave the file as it was.
void normalizeVersionOverride();

struct ConfigRepair {
  std::filesystem::path backup;  // empty when the configuration could not be read
  bool repaired = false;         // true once the repaired file has replaced the configuration
};

// Backs the configuration up as "countdown.json.crashbak-YYYYMMDD-HHMMSS" (local time) and
// replaces it by its repaired form.
ConfigRepair recoverCoreConfig();

}  // namespace qv
