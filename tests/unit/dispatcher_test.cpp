/*
 * Sends command ids through invoke and checks what they leave behind in the state, the drafts, the
 * window double and the shared request flags. Saving and repainting are observed separately:
 * takeSaved hands over a pending save and clears it, and repaints is a running count, so tests
 * drain the first and note the second before checking that a command did nothing. The picker
 * functions are defined here and merely log their calls. Several tests chain commands on purpose,
 * so the order of their steps matters.
 */
#include "core/extension/extension.h"
#include "core/model/countdown.h"
#include "core/persist/config.h"
#include "core/ui/dispatcher.h"
#include "core/screens/screens.h"
#include "ui_test_support.h"

namespace qv {

// The picker belongs to the screens; the dispatcher only has to reach it.
void openPicker(PickerTarget target) { test::pickerCalls.push_back("open " + std::to_string(int(target))); }
// Both picker functions write to one list, so a test can check the order across them as well as
// the target number.
void applyPicker() { test::pickerCalls.emplace_back("apply"); }

namespace {

using test::repaints;
using test::UiTest;

// The number may carry a plus sign and is capped at 9999. Zero, a minus sign, trailing letters or
// an empty rest select no mode and clear the total.
TEST_F(UiTest, DayFamilyParsesTheRestAndFallsBackToNone) {
  struct Case {
    std::string_view id;
    std::string_view mode;
    int64_t days;
  } cases[] = {
      {"day_7", kModeDay, 7},      {"day_100", kModeDay, 100},  {"day_+15", kModeDay, 15},
      {"day_99999", kModeDay, 9999}, {"day_0", kModeNone, 0},     {"day_x7", kModeNone, 0},
      {"day_7x", kModeNone, 0},    {"day_", kModeNone, 0},      {"day_-3", kModeNone, 0},
  };
  for (const auto& c : cases) {
    // Starts from 30 days so that a command which changes nothing cannot pass as the fallback to
    // 0.
    setDay(30);
    invoke(c.id);
    EXPECT_EQ(textView(st.Mode), c.mode) << c.id;
    EXPECT_EQ(st.Days, c.days) << c.id;
    if (c.mode == kModeNone) {
      EXPECT_EQ(st.TotalMs, 0) << c.id;
    }
    // The fallback is stored too; taking the save here also keeps it from satisfying the next row.
    ASSERT_TRUE(takeSaved()) << c.id;
  }
}

TEST_F(UiTest, SetFamilyNeedsThreePiecesAndOnlyYesIsTrue) {
  invoke("set_showclock_no");
  EXPECT_FALSE(st.ShowClock);
  EXPECT_TRUE(takeSaved());

  const int before = repaints;
  invoke("set_showclock");  // too few pieces: nothing at all
  invoke("set_");
  EXPECT_FALSE(st.ShowClock);
  EXPECT_FALSE(takeSaved());
  EXPECT_EQ(repaints, before);

  invoke("set_showclock_yes_x");  // the third piece decides
  EXPECT_TRUE(st.ShowClock);
  // The comparison is case-sensitive, so "YES" counts as no.
  invoke("set_closetray_YES");
  EXPECT_FALSE(st.CloseToTray);
  invoke("set_mintray_no");
  EXPECT_FALSE(st.MinimizeToTray);

  // An unknown key changes no field but still stores and repaints.
  takeSaved();
  // The whole state is compared byte for byte, so a stray write outside the three toggles shows up
  // as well.
  const State s = st;
  const int r = repaints;
  invoke("set_volume_yes");
  EXPECT_EQ(test::bytesOf(st), test::bytesOf(s));
  EXPECT_TRUE(takeSaved());
  EXPECT_EQ(repaints, r + 1);
}

TEST_F(UiTest, QuickTargetsApplyAndTomorrowOnlyFillsTheDrafts) {
  // The drafts keep whole seconds, so the deadline drops the clock's milliseconds.
  const int64_t base = now - now % 1000;
  for (const auto& [id, h] : {std::pair{"q1", 1}, {"q3", 3}, {"q6", 6}, {"q9", 9}, {"q12", 12}, {"q24", 24}}) {
    // Resets the state in each round, so a target left by the previous id cannot satisfy the
    // check.
    st = defaultState();
    invoke(id);
    EXPECT_EQ(textView(st.Mode), kModePrecise) << id;
    EXPECT_EQ(st.PreciseTarget, base + h * kHourMs) << id;
  }

  st = defaultState();
  // Clears the drafts first, so the values checked below must come from the command.
  setDateDraft("");
  hhDraft = mmDraft = ssDraft = 0;
  invoke("qtom");
  EXPECT_EQ(textView(st.Mode), "");
  EXPECT_EQ(dateDraft.view(), "2026-01-10");
  // Packs the three drafts into one number: 10, 15 and 42 give 100000 + 1500 + 42.
  EXPECT_EQ(hhDraft * 10000 + mmDraft * 100 + ssDraft, 101542);
}

// If start ran before the edit was committed, the deadline would be computed from the old day
// count. The text is trimmed, so " 15 " becomes 15.
TEST_F(UiTest, ClickOnStartCommitsTheOpenEditFirst) {
  startEditor("day", {0, 0, 100, 40});
  win.editorText = " 15 ";
  invoke("start");
  EXPECT_TRUE(activeField.empty());
  EXPECT_FALSE(win.editorShown);
  EXPECT_EQ(st.Days, 15);
  EXPECT_TRUE(st.Started && st.Running);
  EXPECT_EQ(st.EndAt, now + 15 * kDayMs);
}

// Sending each id twice shows that a flag is set, not counted or toggled: it stays at 1.
TEST_F(UiTest, RequestCommandsRaiseTheirFlagsAndNothingElse) {
  const auto before = test::bytesOf(st);
  for (std::string_view id : {"compact", "compact", "date_planner", "date_planner"}) invoke(id);
  EXPECT_EQ(qvCoreShared.ext.compactRequest, 1);
  EXPECT_EQ(qvCoreShared.ext.datePlannerRequest, 1);
  EXPECT_EQ(test::bytesOf(st), before);
  EXPECT_FALSE(takeSaved());
  EXPECT_EQ(repaints, 0);

  // An open edit is still committed on the way.
  qvCoreShared.ext.compactRequest = 0;
  startEditor("hh", {0, 0, 50, 40});
  win.editorText = "9";
  invoke("compact");
  EXPECT_EQ(hhDraft, 9);
  EXPECT_EQ(qvCoreShared.ext.compactRequest, 1);
}

// The host may take the foreground for its window before it can see the request.
TEST_F(UiTest, RequestsForTheHostsWindowsLetTheHostTakeTheForegroundFirst) {
  const struct {
    std::string_view id;
    // A reference to the live flag, so the hook reads its value at the moment of the call.
    uint8_t& flag;
  } cases[] = {{"compact", qvCoreShared.ext.compactRequest}, {"date_planner", qvCoreShared.ext.datePlannerRequest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    c.flag = 0;
    std::vector<uint8_t> flagWhenAllowed;
    seam().allowHostForeground = [&] { flagWhenAllowed.push_back(c.flag); };
    invoke(c.id);
    // One entry of 0 proves two things: the permission was given exactly once, and the flag was
    // not yet raised.
    EXPECT_EQ(flagWhenAllowed, std::vector<uint8_t>{0});
    EXPECT_EQ(c.flag, 1);
  }
  int allowed = 0;
  // The hook from the loop refers to locals that no longer exist, so it has to be replaced before
  // the next command.
  seam().allowHostForeground = [&] { ++allowed; };
  invoke("start");
  EXPECT_EQ(allowed, 0) << "a command that opens no window of the host's";
}

TEST_F(UiTest, TabsSwitchOnlyBeforeStartAndAreNotStored) {
  invoke("tab_hour");
  EXPECT_EQ(textView(uiTab), kModeHour);
  EXPECT_EQ(repaints, 1);
  EXPECT_FALSE(takeSaved());

  setDay(3);
  // The first half left the hour tab selected; day is set by hand so that an ignored tab_precise
  // is visible as no change.
  uiTab = modeText(kModeDay);
  invoke("start");
  takeSaved();
  const int r = repaints;
  invoke("tab_precise");
  EXPECT_EQ(textView(uiTab), kModeDay);
  EXPECT_EQ(repaints, r);
}

TEST_F(UiTest, FixedCommandsReachTheirOperations) {
  invoke("hour_plus");
  invoke("hour_plus");
  invoke("hour_minus");
  EXPECT_EQ(st.Hours, 1);
  invoke("reminder");
  EXPECT_EQ(st.Reminder, 1);
  invoke("theme_2");
  EXPECT_EQ(st.Theme, 2);
  invoke("theme_4");  // not an id: no theme change
  EXPECT_EQ(st.Theme, 2);

  invoke("topmost");
  EXPECT_TRUE(st.TopMost);
  EXPECT_EQ(win.topMostApplied, 1);
  EXPECT_TRUE(takeSaved());

  invoke("fullscreen");
  EXPECT_EQ(win.fullscreenToggles, 1);

  configPath = "/data/QuorvellFinal/countdown.json";
  invoke("open_config");
  // The folder that holds the config file is opened, not the file itself.
  EXPECT_EQ(win.openedFolders, std::vector<std::string>{"/data/QuorvellFinal"});

  invoke("custom_hint");
  invoke("custom_accent");
  invoke("picker_apply");
  EXPECT_EQ(test::pickerCalls, (std::vector<std::string>{"open 2", "open 1", "apply"}));

  // picker_cancel closes the picker alone, while settings_back closes both it and the settings.
  pickerOpen = settingsOpen = true;
  invoke("picker_cancel");
  EXPECT_FALSE(pickerOpen);
  EXPECT_TRUE(settingsOpen);
  pickerOpen = true;
  invoke("settings_back");
  EXPECT_FALSE(pickerOpen || settingsOpen);

  takeSaved();
  const int r = repaints;
  // Ids match exactly: a bare prefix, another case or a trailing space neither repaints nor saves.
  for (std::string_view id : {"", "q", "nothing", "edit_day", "hour_slider", "Start", "start "}) invoke(id);
  EXPECT_EQ(repaints, r);
  EXPECT_FALSE(takeSaved());
}

// The click count runs on through saving and locking: 4 + 1 + 1 + 3 makes the 9 checked at the
// end. Once the label is locked, further clicks still count but no longer open the editor.
TEST_F(UiTest, VersionLabelRevealsOnTheFifthClickAndLocksAfterSaving) {
  for (int i = 0; i < 4; ++i) invoke("version_secret");
  EXPECT_FALSE(versionEditorShown);
  invoke("version_secret");
  EXPECT_TRUE(versionEditorShown);
  EXPECT_EQ(versionDraft, QUORVELL_VERSION_LABEL);

  // Every further click re-seeds the draft.
  versionDraft = "scratch";
  invoke("version_secret");
  EXPECT_EQ(versionDraft, QUORVELL_VERSION_LABEL);

  // A blank draft is not saved.
  versionDraft = " \t ";
  invoke("version_save");
  EXPECT_FALSE(st.VersionLocked);
  EXPECT_FALSE(takeSaved());

  // "settings_back" keeps the editor; "settings" hides it.
  settingsOpen = true;
  invoke("settings_back");
  EXPECT_TRUE(versionEditorShown);
  invoke("settings");
  EXPECT_TRUE(settingsOpen);
  EXPECT_FALSE(versionEditorShown);

  versionDraft = "  v2.0.00 ";
  invoke("version_save");
  EXPECT_EQ(textView(st.VersionOverride), "v2.0.00");
  EXPECT_TRUE(st.VersionLocked);
  EXPECT_FALSE(versionEditorShown);
  // The lock must be part of what was stored, not just of the state in memory.
  const auto saved = takeSaved();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->VersionLocked);

  for (int i = 0; i < 3; ++i) invoke("version_secret");
  EXPECT_FALSE(versionEditorShown);
  EXPECT_EQ(versionClicks, 9);
}

// Opening the settings first commits the open edit, so the typed 12 reaches the minute draft, and
// closes the picker; a second call closes the settings.
TEST_F(UiTest, SettingsToggleClosesThePickerAndCommitsTheEditor) {
  pickerOpen = true;
  startEditor("mm", {0, 0, 50, 40});
  win.editorText = "12";
  invoke("settings");
  EXPECT_TRUE(settingsOpen);
  EXPECT_FALSE(pickerOpen);
  EXPECT_EQ(mmDraft, 12);
  invoke("settings");
  EXPECT_FALSE(settingsOpen);
}

}  // namespace
}  // namespace qv
