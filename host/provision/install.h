// Installs the core the host carries in the host's data folder: trusts an intact copy quickly,
// upgrades a copy of the previous build in place, and otherwise writes the core out afresh.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/error.h"
#include "host/provision/embedded.h"

namespace qv {

// SHA-256 of a whole file as 64 lower-case hexadecimal digits.
using FileHasher = std::function<Result<std::string>(const std::filesystem::path&)>;

// Where the host installs the core it carries, and where the previous build installed its own.
std::filesystem::path installedCorePath();
std::filesystem::path previousCorePath();

// Migrates a previous-build file, then makes sure a trusted current core lies at the returned
// path (the launch target).
Result<std::filesystem::path> ensureCoreAndIcon(const EmbeddedCore& core, const FileHasher& sha256);

// No error when a trusted current core lies at `corePath` on return.
Status ensureCoreFast(const std::filesystem::path& corePath, const EmbeddedCore& core, const FileHasher& sha256);

// After a failed launch: hashes the core at `corePath` and, when it is not the carried core,
// writes that out afresh. True when it was rewritten.
bool restoreInstalledCore(const std::filesystem::path& corePath, const EmbeddedCore& core, const FileHasher& sha256);

// True when the file at `corePath` was the previous build and has been patched to the current one.
bool tryUpgradePreviousCore(const std::filesystem::path& corePath, const std::filesystem::path& sidePath,
                            const EmbeddedCore& core);

// Decompresses the embedded core to `corePath` through a ".new" file.
Status writeEmbeddedCore(const std::filesystem::path& corePath, const EmbeddedCore& core);

}  // namespace qv
