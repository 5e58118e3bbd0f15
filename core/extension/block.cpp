// The core's one shared record. This is the only translation unit that holds the version
// label, so the current and the previous build of the core differ in this object alone.
#include "core/extension/extension.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"

static_assert(std::string_view(QUORVELL_BLOCK_LABEL).size() == 7, "the version label has exactly 7 bytes");

extern "C" {
alignas(8) char qvDateDraftStorage[qv::kDateDraftCapacity];

// Constant-initialised, so the block's texts are in the image before any code runs.
alignas(4096) constinit qv::CoreShared qvCoreShared{
    .ext = qv::initialExtensionBlock(QUORVELL_BLOCK_LABEL),
    .st = {},
    .uiTab = {qv::kModeSlots[0], int64_t(qv::kModeDay.size())},
    .dateDraft = {qvDateDraftStorage, 0},
    .dayDraft = 0,
    .hourDraft = 0,
    .hhDraft = 0,
    .mmDraft = 0,
    .ssDraft = 0,
    .fullscreen = false,
    .hits = {},
};
}
