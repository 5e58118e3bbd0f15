// The command dispatcher: a completed click hands a region id to invoke, which runs one
// operation. The ids are the core's command vocabulary, shared with the host's clicks.
#pragma once

#include <string_view>

namespace qv {

// Commits an open inline edit, then runs the command of id; unknown ids do nothing.
void invoke(std::string_view id);

// Window-level switches the header and keyboard reach as well.
void toggleTopMost();
void toggleSettings();

}  // namespace qv
