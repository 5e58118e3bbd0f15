// The host's own settings: where the compact widget was left, the last deadline applied from
// the date planner, and the widget's menu choices.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/error.h"

namespace qv::host {

struct AddonConfig {
  int32_t CompactX = 0;  // screen position of the compact widget, physical pixels
  int32_t CompactY = 0;
  bool HasPos = false;   // false: the widget opens centred on the core window
  int64_t LastDeadline = 0;  // Unix ms; 0 when none
  // The widget's menu choices; each is stored only when it differs from its default, so a file
  // of a user who never changed them keeps the text it always had.
  bool Translucent = false;  // the widget is translucent while the pointer is away
  bool Locked = false;       // the widget cannot be dragged
  bool FinishSound = true;   // a finished countdown plays the system's notification sound

  bool operator==(const AddonConfig&) const = default;
};

// The file's name in the host's local data folder, the previous version's name, and the suffix
// of the side file a save writes first.
inline constexpr std::string_view kAddonFile = "addon1400.json";
inline constexpr std::string_view kLegacyAddonFile = "addon1300.json";
inline constexpr std::string_view kAddonTempSuffix = ".tmp";

// LOCALAPPDATA (the system temporary folder when it is empty) \ Quorvell \ addon1400.json.
std::filesystem::path addonConfigPath();

// How deep containers may nest in the file, the top-level object included. A member holding
// deeper ones is dropped on reading, so nothing kept is too deep to be written again.
inline constexpr int kMaxAddonNesting = 64;

// Never fails: unreadable or malformed data gives zero fields. Text that is not valid UTF-8 or
// escapes an unpaired surrogate reads with U+FFFD in its place, and a member nested too deep is
// dropped: the settings this version knows are still taken from such a file. Without the file,
// takes the previous version's file once and stores it under the new name.
AddonConfig loadAddonConfig();

// Writes a side file and renames it over the real one; a failure removes the side file, leaves
// the old file and says what could not be saved where and why. Members of the stored file that
// this version does not know are written again after its own. A stored file that could not be
// read whole is first kept beside it as addon1400.json.unreadable-YYYYMMDD-HHMMSS (local time),
// and one that could not be read at all is moved to that name; while it cannot be kept, the file
// is not replaced.
Status saveAddonConfig(const AddonConfig& cfg);

}  // namespace qv::host
