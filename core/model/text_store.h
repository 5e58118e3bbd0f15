// Texts the host may read. They never move and never die: the mode words sit in fixed slots,
// everything else is interned for the life of the process.
#pragma once

#include <cstddef>
#include <string_view>

#include "contract/memory.h"

namespace qv {

inline constexpr std::string_view kModeDay = "day";
inline constexpr std::string_view kModeHour = "hour";
inline constexpr std::string_view kModePrecise = "precise";
inline constexpr std::string_view kModeNone = "none";

// Each slot is longer than the longest word, so a Mode header torn between two words (the address
// of one, the length of another) still lies inside the slots.
inline constexpr size_t kModeSlotSize = 8;
alignas(8) inline constexpr char kModeSlots[4][kModeSlotSize] = {"day", "hour", "precise", "none"};

// The header of a mode word in its slot; any other text is interned.
TextRef modeText(std::string_view word);

// A copy of the text that lives as long as the process; equal texts share one copy. Every copy
// is followed by at least eight readable bytes' worth of storage, like a mode slot. Thread-safe.
TextRef internText(std::string_view text);

// The bytes of a header, bounded by the mode slots when it points into them.
std::string_view textView(const TextRef& t);
bool textIs(const TextRef& t, std::string_view word);

// White space as Unicode defines it, trimmed at both ends.
std::string_view trimSpace(std::string_view text);

}  // namespace qv
