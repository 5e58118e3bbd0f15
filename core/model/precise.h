// Precise deadlines: the date, hour, minute and second drafts and their application.
#pragma once

#include <cstdint>

#include "common/error.h"

namespace qv {

// The drafts as an instant (Unix ms) of local time; a daylight-saving gap or overlap is
// resolved by the platform's conversion.
Result<int64_t> parsePreciseDraft();
void applyPrecise();
void clearPrecise();
void quickPrecise(int64_t d);
void quickTomorrow();
// The drafts of an instant, to the second.
void setPreciseDrafts(int64_t unixMs);

}  // namespace qv
