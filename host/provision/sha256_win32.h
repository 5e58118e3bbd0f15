#pragma once

#include <filesystem>
#include <string>

#include "common/error.h"

namespace qv {

// SHA-256 of a whole file through the system's cryptography API, as lower-case hexadecimal.
Result<std::string> sha256File(const std::filesystem::path& file);

}  // namespace qv
