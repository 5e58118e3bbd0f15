// The core's process-wide model: the one shared record the host reads and writes, names for its
// members, and the model variables that are not stored. All of it belongs to the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "contract/memory.h"

// C linkage keeps the symbol's name plain, so the build can look it up in the linked core.
extern "C" {
extern qv::CoreShared qvCoreShared;
// The core's own writable buffer behind dateDraft.
extern char qvDateDraftStorage[];
}

namespace qv {

inline State& st = qvCoreShared.st;
inline TextRef& uiTab = qvCoreShared.uiTab;
inline TextRef& dateDraft = qvCoreShared.dateDraft;
inline int64_t& dayDraft = qvCoreShared.dayDraft;
inline int64_t& hourDraft = qvCoreShared.hourDraft;
inline int64_t& hhDraft = qvCoreShared.hhDraft;
inline int64_t& mmDraft = qvCoreShared.mmDraft;
inline int64_t& ssDraft = qvCoreShared.ssDraft;
inline bool& fullscreen = qvCoreShared.fullscreen;
inline HitList& hits = qvCoreShared.hits;

// Model variables that the host never touches.
inline std::string versionDraft;
inline int64_t versionClicks = 0;
inline bool versionEditorShown = false;
inline bool settingsOpen = false;
inline bool pickerOpen = false;
// The custom colour the colour picker edits.
enum class PickerTarget { Accent = 1, Hint = 2 };
inline PickerTarget pickerTarget = PickerTarget::Accent;
inline double pickerHue = 0, pickerSat = 0, pickerVal = 0;
// Why the date last typed into the date box was refused; empty when none was, or a date was set
// since.
inline std::string dateRefusal;
// Local wall-clock text of the header, YYYY-MM-DD HH:MM:SS, kept by the ticker.
inline std::string currentClock;

// The record of a fresh installation.
State defaultState();

// dateDraft always points to the core's own writable buffer of kDateDraftCapacity bytes, which
// the host may overwrite in place. Longer texts are cut at a character boundary.
void setDateDraft(std::string_view text);

}  // namespace qv
