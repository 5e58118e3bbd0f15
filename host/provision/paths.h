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

// Every core program's file name begins so: the built one, the installed one, the previous build's.
inline constexpr std::string_view kCoreProgramPrefix = "Quorvell_core";
static_assert(kCoreFileName.starts_with(kCoreProgramPrefix) && kPreviousCoreFileName.starts_with(kCoreProgramPrefix));

// Whether a process's program file name is that of a core: the prefix and ".exe", either in any
// letter case, as Windows compares file names.
bool namesCoreProgram(std::string_view fileName);

// LOCALAPPDATA (the system temporary folder when it is empty) \ Quorvell; not created here.
std::filesystem::path appDataDir();

// APPDATA (the system temporary folder when it is empty) \ QuorvellFinal \ countdown.json: the
// file the core reads. The folder is not created.
std::filesystem::path coreConfigPath();

// `p` with `suffix` appended to its file name.
std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix);

}  // namespace qv
