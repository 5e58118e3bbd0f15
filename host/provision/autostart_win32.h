// The core's autostart value (kRunValueName under HKEY_CURRENT_USER\kRunSubKey), which the
// core writes and the host mends after an update and removes with the installation.
#pragma once

#include <filesystem>
#include <optional>

#include "common/error.h"

namespace qv {

// The program the value starts; nothing when there is no value or it is not a text.
Result<std::optional<std::filesystem::path>> autostartProgram();

// Points the value at `program`, quoted as the core writes it.
Status setAutostartProgram(const std::filesystem::path& program);

// Deletes the value.
Status deleteAutostart();

}  // namespace qv
