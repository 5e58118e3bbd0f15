/*
 * Turns a region id into one operation on the shared state. invoke first closes an open inline
 * editor, then tries the date planner, the table of fixed ids and last the ids recognised by their
 * shape. The handlers defined here change st or the page flags and ask for a repaint through the
 * seam; those that change a lasting setting also call saveState.
 */
#include "core/ui/dispatcher.h"

#include <ranges>
#include <vector>

#include "common/clock.h"
#include "core/canvas/palette.h"
#include "core/extension/extension.h"
#include "core/model/countdown.h"
#include "core/model/precise.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"
#include "core/persist/config.h"
#include "core/ui/editor.h"
#include "core/screens/screens.h"
#include "core/ui/system.h"

namespace qv {
namespace {

// Clicks on the version label before its editor shows.
constexpr int64_t kVersionClicksToReveal = 5;

// The tab stays put while a countdown is started.
void showTab(std::string_view word) {
  if (st.Started) return;
  uiTab = modeText(word);
  seam().repaint();
}

// The first four clicks just count; the fifth opens the editor with the current version as its
// draft. The count is not set back here, so a further click reopens the box after toggleSettings
// has hidden it.
void versionSecret() {
  ++versionClicks;
  if (versionClicks < kVersionClicksToReveal || st.VersionLocked) return;
  versionEditorShown = true;
  versionDraft = appVersion();
  seam().repaint();
}

void versionSave() {
  const std::string_view text = trimSpace(versionDraft);
  // invoke has already committed the open editor, so versionDraft holds what was typed. Blank text
  // changes nothing, and the lock allows a single save.
  if (st.VersionLocked || text.empty()) return;
  st.VersionOverride = internText(text);
  st.VersionLocked = true;
  versionEditorShown = false;
  // Comes after both assignments, so the new text and its lock are saved together.
  saveState();
  seam().repaint();
}

void closeSettings() {
  settingsOpen = false;
  pickerOpen = false;
  seam().repaint();
}

void closePicker() {
  pickerOpen = false;
  seam().repaint();
}

// A request for a window of the host's: the host may take the foreground for it first, while this
// window still has it from the user's press.
void requestHostWindow(void (*raise)()) {
  seam().allowHostForeground();
  raise();
}

// run is a plain function pointer, so an entry can be a function or a lambda without captures; any
// argument has to be fixed inside the lambda.
struct Command {
  std::string_view id;
  void (*run)();
};

// Every fixed id (2 to 14 bytes); the two-byte "q" targets and the two families are matched
// by shape after this table.
constexpr Command kCommands[] = {
    {"start", startCountdown},
    {"pause", pauseCountdown},
    {"resume", resumeCountdown},
    {"reset", resetCountdown},
    {"reminder", toggleReminder},
    {"tab_day", [] { showTab(kModeDay); }},
    {"tab_hour", [] { showTab(kModeHour); }},
    {"tab_precise", [] { showTab(kModePrecise); }},
    {"hour_minus", [] { setHourLive(hourDraft - 1, true); }},
    {"hour_plus", [] { setHourLive(hourDraft + 1, true); }},
    {"precise_apply", applyPrecise},
    {"precise_clear", clearPrecise},
    {"q12", [] { quickPrecise(12 * kHourMs); }},
    {"q24", [] { quickPrecise(24 * kHourMs); }},
    {"qtom", quickTomorrow},
    {"theme_0", [] { setTheme(st, kThemeLight); }},
    {"theme_1", [] { setTheme(st, kThemeIndigo); }},
    {"theme_2", [] { setTheme(st, kThemeTeal); }},
    {"theme_3", [] { setTheme(st, kThemeRose); }},
    {"topmost", toggleTopMost},
    {"compact", [] { requestHostWindow(raiseCompactRequest); }},
    {"fullscreen", [] { seam().toggleFullscreen(); }},
    {"settings", toggleSettings},
    {"settings_back", closeSettings},
    {"custom_accent", [] { openPicker(PickerTarget::Accent); }},
    {"custom_hint", [] { openPicker(PickerTarget::Hint); }},
    {"open_config", openConfigDir},
    {"version_secret", versionSecret},
    {"version_save", versionSave},
    {"picker_apply", applyPicker},
    {"picker_cancel", closePicker},
};

// "set_mintray_yes" gives "set", "mintray" and "yes". The pieces are views into id and must not
// outlive it.
std::vector<std::string_view> splitAtUnderscores(std::string_view id) {
  std::vector<std::string_view> pieces;
  for (const auto piece : id | std::views::split('_')) pieces.emplace_back(piece.begin(), piece.end());
  return pieces;
}

}  // namespace

void invoke(std::string_view id) {
  // Comes first so that the command sees the value just typed: version_save, for one, reads the
  // draft that this commit fills.
  finishEditor(true);
  if (id == "date_planner") {
    requestHostWindow(raiseDatePlannerRequest);
    return;
  }
  for (const Command& c : kCommands) {
    if (c.id == id) {
      c.run();
      return;
    }
  }
  // The digit is the number of hours: "q6" gives '6' - '0' = 6. Longer ids such as "q12" were
  // matched in the table above.
  if (id.size() == 2 && id[0] == 'q') {
    quickPrecise((int64_t(id[1]) - '0') * kHourMs);
    return;
  }
  if (id.starts_with("day_")) {
    // A rest that is not a number selects no countdown at all.
    setDay(parseInteger(id.substr(4)).value_or(0));
    return;
  }
  if (id.starts_with("set_")) {
    const std::vector<std::string_view> pieces = splitAtUnderscores(id);
    // An id without a third piece names no value and is ignored.
    if (pieces.size() < 3) return;
    setSettingBool(pieces[1], pieces[2] == "yes");
  }
}

void toggleTopMost() {
  // applyTopMost takes no argument, so the flag is flipped before the call.
  st.TopMost = !st.TopMost;
  seam().applyTopMost();
  saveState();
  seam().repaint();
}

void toggleSettings() {
  // Needed for callers that do not come through invoke; after invoke has closed the editor, this
  // call finds no active field and returns.
  finishEditor(true);
  settingsOpen = !settingsOpen;
  pickerOpen = false;
  versionEditorShown = false;
  seam().repaint();
}

}  // namespace qv
