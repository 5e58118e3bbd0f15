// Any bytes: the decoder either refuses the whole file or yields a record that survives a
// round trip through the encoder unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/persist/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto first = qv::decodeState(input);
  if (!first) return 0;
  first->st.Mode = qv::TextRef::of(first->mode);
  first->st.VersionOverride = qv::TextRef::of(first->versionOverride);
  const std::string json = qv::encodeState(first->st);
  auto second = qv::decodeState(json);
  if (!second) std::abort();
  second->st.Mode = qv::TextRef::of(second->mode);
  second->st.VersionOverride = qv::TextRef::of(second->versionOverride);
  if (second->mode != first->mode || second->versionOverride != first->versionOverride ||
      qv::encodeState(second->st) != json) {
    std::abort();
  }
  return 0;
}
