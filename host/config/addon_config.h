// The host's own settings: where the compact widget was left, the last deadline applied from
// the date planner, and the widget's menu choices.
#pragma once

#include <chrono>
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

// The largest file read: far above any the host writes (a few hundred bytes and what another
// version added). A larger one is not parsed, on the interface thread that reads it, but kept
// aside as one that could not be read.
inline constexpr uintmax_t kMaxAddonFileBytes = 1 << 20;

// How long the host's start waits for a file another program holds (a backup, sync or scanning
// tool), as the core waits for its own.
inline constexpr std::chrono::milliseconds kAddonBusyPatience{2000};

// What the host knows of the stored file besides the settings it took from it.
struct AddonFile {
  // Another program held the file at every read so far: the settings in use are defaults that
  // stand for nothing on disk, and the file is not written until it has been read.
  bool held = false;
  // The settings as last read or saved: what differs from them in use, the user changed since.
  AddonConfig stored;
};

// The reason a save waits while another program holds the file.
inline constexpr std::string_view kAddonHeldText = "正被其他程序占用，读取到之后会自动保存";

// Never fails: unreadable or malformed data gives zero fields. Text that is not valid UTF-8 or
// escapes an unpaired surrogate reads with U+FFFD in its place, and a member nested too deep is
// dropped: the settings this version knows are still taken from such a file. Without the file,
// takes the previous version's file once and stores it under the new name. A file another program
// holds is waited for up to `patience`; still held, the defaults are used and `file.held` set.
AddonConfig loadAddonConfig(AddonFile& file, std::chrono::milliseconds patience = kAddonBusyPatience);

// `live` with each setting the user left as it was read (`base`) as `stored` has it: the user's
// changes laid over a file read later. The widget's place is one setting.
AddonConfig overlayChanges(const AddonConfig& base, const AddonConfig& live, const AddonConfig& stored);

// Writes a side file and renames it over the real one; a failure removes the side file, leaves
// the old file and says what could not be saved where and why. Members of the stored file that
// this version does not know are written again after its own. A stored file that could not be
// read whole (text replaced, members dropped or of the wrong kind) is first kept beside it as
// addon1400.json.unreadable-YYYYMMDD-HHMMSS (local time), and one that could not be read at all
// (or is larger than kMaxAddonFileBytes) is moved to that name; while it cannot be kept, the file
// is not replaced. A file another program holds is neither: nothing is written, and the error
// says so. While `file.held`, the file is read first and the user's changes since the start laid
// over it (overlayChanges): `cfg` becomes that, and is written when the file differs from it.
// `file.stored` is what the file holds afterwards.
Status saveAddonConfig(AddonConfig& cfg, AddonFile& file);

}  // namespace qv::host
