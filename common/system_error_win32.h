// The platform's text for a Windows error code.
#pragma once

#include <string>

namespace qv {

// The system message for `code` (as from GetLastError), without its line end; a code the system
// has no text for is given as "error N".
std::string systemErrorText(unsigned long code);

}  // namespace qv
