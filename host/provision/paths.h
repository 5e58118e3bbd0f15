// Where the host keeps its files and where the core keeps its configuration.
#pragma once

#include <filesystem>
#include <string_view>

namespace qv {

inline constexpr std::string_view kCoreFileName = "Quorvell_core_1.4.00_deadline.exe";
inline constexpr std::string_view kPreviousCoreFileName = "Quorvell_core_1.3.00_r3safe.exe";
inline constexpr std::string_view kDigestSuffix = ".sha256";
// The core is written out under this suffix and then renamed.
inline constexpr std::string_view kCoreTempSuffix = ".new";
inline constexpr std::string_view kErrorLogName = "addon1400_error.log";

// LOCALAPPDATA (the system temporary folder when it is empty) \ Quorvell; not created here.
std::filesystem::path appDataDir();

// The countdown.json the core reads (coreDataFolder, with the folder the host installs the core
// to and starts it in as its working folder). The folder is not created.
std::filesystem::path coreConfigPath();

// `p` with `suffix` appended to its file name.
std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix);

}  // namespace qv
