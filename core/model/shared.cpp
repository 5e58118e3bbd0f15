#include "core/model/shared.h"

#include <cstring>

#include "common/utf.h"
#include "core/extension/extension.h"
#include "core/model/text_store.h"

namespace {
alignas(8) char dateDraftStorage[qv::kDateDraftCapacity];
}  // namespace

// Constant-initialised, so the block's texts are in the image before any code runs.
extern "C" {
alignas(4096) constinit qv::CoreShared qvCoreShared{
    .ext = qv::initialExtensionBlock(),
    .st = {},
    .uiTab = {qv::kModeSlots[0], int64_t(qv::kModeDay.size())},
    .dateDraft = {dateDraftStorage, 0},
    .dayDraft = 0,
    .hourDraft = 0,
    .hhDraft = 0,
    .mmDraft = 0,
    .ssDraft = 0,
    .fullscreen = false,
    .hits = {},
};
}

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
  if (n > 0) std::memcpy(dateDraftStorage, text.data(), n);
  dateDraft.len = int64_t(n);
}

}  // namespace qv
