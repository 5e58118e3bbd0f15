// countdown.json: the exact byte layout the core writes and the rules by which it reads.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "contract/memory.h"

namespace qv {

// One object, the 27 keys in record order, two-space indent, no line end after the brace.
std::string encodeState(const State& s);

// A decoded file: every field not in the file is zero (not the default). The two texts are held
// here; the record's text headers stay empty until the caller gives them storage.
struct DecodedState {
  State st;
  std::string mode;
  std::string versionOverride;
};

// One leading UTF-8 byte-order mark is skipped. Keys match without regard to case, an exact
// spelling beating any other; the later of two equal spellings wins; null leaves a field as it
// is. A wrong type, a number with a fraction or exponent or outside its field's range, malformed
// JSON, trailing text, or a top level other than an object or null fails the whole file.
Result<DecodedState> decodeState(std::string_view json);

}  // namespace qv
