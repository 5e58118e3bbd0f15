// The clickable regions of the last frame, in drawing order, in the contract's list layout.
#pragma once

#include <string_view>

#include "contract/memory.h"
#include "draw/basics.h"

namespace qv {

// Starts a frame: length 0, storage kept.
void resetHits(HitList& hits);
// Appends a region; id must point at text that never moves or dies (the core's list is read
// from another process).
void appendHit(HitList& hits, TextRef id, Rect r, bool enabled);
// The id of the last-appended enabled region containing (x, y), right and bottom edges
// excluded; empty when none.
std::string_view hitAt(const HitList& hits, int32_t x, int32_t y);
// Makes `to` hold the regions of `from`, reusing its storage. A frame is drawn into a list of its
// own and published with this at its end, so a reader in another process never finds the shared
// list emptied in the middle of a paint.
void publishHits(HitList& to, const HitList& from);
// Frees the storage (at exit, or when a test's list goes away).
void releaseHits(HitList& hits);

}  // namespace qv
