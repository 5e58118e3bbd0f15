#include "core/model/shared.h"

#include <cstring>

#include "common/utf.h"

namespace qv {

State defaultState() { return State{}; }

void setDateDraft(std::string_view text) {
  size_t n = 0;
  // Whole characters only, so a cut never leaves half a sequence.
  for (size_t pos = 0; pos < text.size();) {
    size_t next = pos;
    decodeUtf8(text, next);
    if (next > kDateDraftCapacity) break;
    pos = n = next;
  }
  if (n > 0) std::memcpy(qvDateDraftStorage, text.data(), n);
  dateDraft.len = int64_t(n);
  // A date set answers one refused before.
  dateRefusal.clear();
}

}  // namespace qv
