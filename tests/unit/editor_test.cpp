/*
 * Exercises the edit control that opens over a single field, and the switches that reach into the
 * operating system. Most tests go through the shared UiTest fixture: startEditor puts a field's
 * text into the faked window, the test overwrites win.editorText, and finishEditor or onEditorKey
 * carries it back into the global drafts. activeField is the shared state that says which field is
 * open, and an empty value means none. Drafts, st and the pending save are globals too, so the
 * table-driven tests reset them for each case. The last tests check the pure functions that build
 * the autostart command line.
 */
#include "core/model/countdown.h"
#include "core/ui/system.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::repaints;
using test::UiTest;

constexpr Rect kBox{100, 100, 200, 150};

TEST(ParseInteger, AcceptsOnlySignedDecimalsInRange) {
  // The two 64-bit limits are accepted and one past the maximum is refused, not wrapped or
  // clamped. Leading zeros are allowed, but surrounding space, a sign without digits and
  // full-width digits are not, so a caller that tolerates spaces has to trim first.
  const std::pair<std::string_view, std::optional<int64_t>> cases[] = {
      {"0", 0},          {"42", 42},         {"+7", 7},
      {"-5", -5},        {"007", 7},         {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},   {"9223372036854775808", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
      {"+-1", std::nullopt}, {"1e3", std::nullopt}, {"12a", std::nullopt},
      {" 1", std::nullopt}, {"0x10", std::nullopt}, {"１２", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parseInteger(text), want) << text;
}

TEST_F(UiTest, FieldValuesShownWhenAFieldOpens) {
  dayDraft = 30, hourDraft = 5, hhDraft = 7, mmDraft = 0, ssDraft = 59;
  setDateDraft("2026-03-01");
  versionDraft = "v1";
  // The clock parts are padded to two digits (7 reads "07") while day and hour are not. An unknown
  // field name gives empty text instead of failing.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"day", "30"}, {"hour", "5"}, {"date", "2026-03-01"}, {"hh", "07"},
      {"mm", "00"},  {"ss", "59"},  {"version", "v1"},      {"colour", ""},
  };
  for (const auto& [field, text] : cases) EXPECT_EQ(fieldValue(field), text) << field;
}

TEST_F(UiTest, CommitsClampTrimAndIgnoreNonNumbers) {
  struct Case {
    std::string_view field, typed;
    int64_t* draft;
    int64_t want;
    // Whether the commit left something to save. Day and hour commits that read as numbers do; hh,
    // mm and ss change their draft only, and text that is no number saves nothing. A number too
    // big for 64 bits counts as no number, so the twenty nines in hh leave 11 and are not clamped
    // to 23.
    bool stored;
  } cases[] = {
      {"hour", "25", &hourDraft, 24, true},  {"hour", " 3\t", &hourDraft, 3, true},
      {"mm", "75", &mmDraft, 59, false},     {"hh", "-5", &hhDraft, 0, false},
      {"ss", "+08", &ssDraft, 8, false},     {"day", "abc", &dayDraft, 11, false},
      {"day", "\u3000 12 ", &dayDraft, 12, true}, {"day", "12000", &dayDraft, 9999, true},
      {"mm", "", &mmDraft, 11, false},       {"hh", "99999999999999999999", &hhDraft, 11, false},
  };
  for (const auto& c : cases) {
    // 11 has two digits, so padded and unpadded fields open with the same text, and it differs
    // from the results expected of a successful commit.
    dayDraft = hourDraft = hhDraft = mmDraft = ssDraft = 11;
    st = defaultState();
    // Takes out whatever is pending, so that the check after the commit sees this case's save and
    // not an earlier one.
    takeSaved();
    startEditor(c.field, kBox);
    EXPECT_EQ(win.editorText, "11") << c.field;
    win.editorText = c.typed;
    finishEditor(true);
    EXPECT_EQ(*c.draft, c.want) << c.field << " " << c.typed;
    EXPECT_EQ(takeSaved().has_value(), c.stored) << c.field << " " << c.typed;
    EXPECT_FALSE(win.editorShown);
    EXPECT_TRUE(activeField.empty());
  }
}

TEST_F(UiTest, ADateIsTakenOnlyWhenItReadsAsOneAndVersionMayBeBlank) {
  // The shape has to be exactly YYYY-MM-DD once outer spaces are trimmed, and the day has to
  // exist: 2028-02-29 passes in a leap year, 2026-02-30 does not. Blank text is neither taken nor
  // refused; the draft stays as it was.
  struct Case {
    std::string_view typed, draftAfter;
    bool refused;
  } cases[] = {
      {" 2026-12-31 ", "2026-12-31", false}, {"2028-02-29", "2028-02-29", false},
      {"2026-02-30", "2026-03-01", true},    {"2026/12/31", "2026-03-01", true},
      {"2026-1-5", "2026-03-01", true},      {"明天", "2026-03-01", true},
      {"  ", "2026-03-01", false},
  };
  for (const Case& c : cases) {
    setDateDraft("2026-03-01");
    // The blank case follows a refused one, so a leftover reason would be mistaken for its own.
    dateRefusal.clear();
    startEditor("date", kBox);
    win.editorText = c.typed;
    finishEditor(true);
    EXPECT_EQ(dateDraft.view(), c.draftAfter) << c.typed;
    EXPECT_EQ(!dateRefusal.empty(), c.refused) << c.typed;
    if (c.refused) {
      EXPECT_NE(dateRefusal.find(trimSpace(c.typed)), std::string::npos) << "names what was typed";
    }
  }
  // A date taken later clears the reason.
  startEditor("date", kBox);
  win.editorText = "2027-01-01";
  finishEditor(true);
  EXPECT_EQ(dateRefusal, "");

  versionDraft = "v1.4.00";
  startEditor("version", kBox);
  // Unlike a blank date, a blank version replaces the old text.
  win.editorText = "";
  finishEditor(true);
  EXPECT_EQ(versionDraft, "");
}

TEST_F(UiTest, EnterCommitsEscapeCancelsAndAnUnreadableDateStaysOpen) {
  hourDraft = 3;
  startEditor("hour", kBox);
  win.editorText = "7";
  EXPECT_TRUE(onEditorKey(EditorKey::Enter));
  EXPECT_EQ(hourDraft, 7);
  EXPECT_FALSE(win.editorShown);
  EXPECT_TRUE(activeField.empty());

  startEditor("hour", kBox);
  win.editorText = "9";
  EXPECT_TRUE(onEditorKey(EditorKey::Escape));
  EXPECT_FALSE(win.editorShown);
  EXPECT_TRUE(activeField.empty());
  // Escape has already emptied activeField, so this commit finds no open field, although the
  // window still holds "9".
  finishEditor(true);  // the focus leaving the hidden control afterwards
  EXPECT_EQ(hourDraft, 7) << "the typed text is dropped";

  setDateDraft("2026-03-01");
  startEditor("date", kBox);
  win.editorText = "2026-13-01";
  // Hidden by hand, so the later check proves that the refused Enter shows the control again and
  // does not merely leave it visible.
  win.editorShown = false;
  EXPECT_TRUE(onEditorKey(EditorKey::Enter));
  EXPECT_EQ(activeField, "date") << "left open to be put right";
  EXPECT_TRUE(win.editorShown);
  EXPECT_EQ(win.editorText, "2026-13-01");
  EXPECT_NE(dateRefusal, "");
  EXPECT_EQ(dateDraft.view(), "2026-03-01");
  EXPECT_TRUE(onEditorKey(EditorKey::Escape));
  EXPECT_TRUE(activeField.empty());
  EXPECT_EQ(dateDraft.view(), "2026-03-01");
  EXPECT_EQ(dateRefusal, "") << "the reason stayed with the draft Escape dropped";

  EXPECT_FALSE(onEditorKey(EditorKey::Enter)) << "no editor open";
}

TEST_F(UiTest, OpeningAnotherFieldCommitsTheFirst) {
  startEditor("hour", kBox);
  win.editorText = "5";
  // No finishEditor comes in between: opening the second field must itself commit the "5". The
  // rectangle differs from kBox so that activeFieldRect shows which call set it.
  startEditor("mm", {300, 100, 360, 150});
  EXPECT_EQ(hourDraft, 5);
  EXPECT_EQ(activeField, "mm");
  EXPECT_EQ(activeFieldRect, (Rect{300, 100, 360, 150}));
  EXPECT_TRUE(win.editorShown);
  EXPECT_EQ(win.editorText, "00");
}

TEST_F(UiTest, WhileStartedOnlyTheVersionLabelOpens) {
  setDay(2);
  startCountdown();
  ASSERT_TRUE(st.Started);
  for (std::string_view field : {"day", "hour", "date", "hh", "mm", "ss"}) {
    startEditor(field, kBox);
    EXPECT_TRUE(activeField.empty()) << field;
  }
  EXPECT_FALSE(win.editorShown);
  startEditor("version", kBox);
  EXPECT_EQ(activeField, "version");
}

TEST_F(UiTest, ClosedEditorOrMissingControlCommitsNothing) {
  // An unchanged repaint count shows that finishing with no field open returns without touching
  // the screen.
  const int r = repaints;
  finishEditor(true);
  EXPECT_EQ(repaints, r);

  // Swaps the fixture's text reader for the one in a default-constructed Seam. The typed 40 then
  // never reaches the draft, and the field stays active instead of being closed with its text
  // lost.
  seam().getEditorText = Seam().getEditorText;
  startEditor("day", kBox);
  win.editorText = "40";
  finishEditor(true);
  EXPECT_EQ(dayDraft, 0);
  EXPECT_EQ(activeField, "day");
}

// ---- System switches ----

TEST_F(UiTest, AutostartRunsTheRegistryToolOnlyOnAChange) {
  setSettingBool("autostart", true);
  // The repeated value must not run the tool again, hence a single entry in autoStartTasks.
  setSettingBool("autostart", true);
  EXPECT_EQ(win.autoStartTasks, std::vector<bool>{true});
  setSettingBool("autostart", false);
  EXPECT_EQ(win.autoStartTasks, (std::vector<bool>{true, false}));
  EXPECT_FALSE(st.AutoStart);
  EXPECT_TRUE(takeSaved());
}

TEST_F(UiTest, KeepAwakeAsksForTheSystemOnlyWhileRunning) {
  setSettingBool("keepawake", true);
  EXPECT_EQ(keepAwakeFlags(), kEsContinuous);
  setDay(1);
  startCountdown();
  EXPECT_EQ(keepAwakeFlags(), kEsContinuous | kEsSystemRequired);
  setSettingBool("keepawake", false);
  EXPECT_EQ(keepAwakeFlags(), kEsContinuous);
}

TEST_F(UiTest, AutoThemeSwitchGoesThroughTheThemeOperation) {
  st.Theme = 0;
  // Theme and AutoDarkTheme differ, so reaching 3 shows that the switch applies the theme at once,
  // with no timer tick in between.
  st.AutoDarkTheme = 3;
  setSettingBool("autotheme", true);  // no system setting here reads as dark
  EXPECT_TRUE(st.AutoTheme);
  EXPECT_EQ(st.Theme, 3);
  setSettingBool("autotheme", false);
  EXPECT_FALSE(st.AutoTheme);
}

TEST(AutoStartCommand, ArgumentsAddTheQuotedPathAndDeleteTheValue) {
  // The quotes around the path belong to the stored registry value, which keeps a path with spaces
  // in one piece. They are separate from the quoting that quoteWindowsArg adds for the command
  // line.
  EXPECT_EQ(autoStartArguments(true, "C:\\Program Files\\Q\\Quorvell_core.exe"),
            (std::vector<std::string>{"add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v",
                                      "QuorvellFinal", "/t", "REG_SZ", "/d",
                                      "\"C:\\Program Files\\Q\\Quorvell_core.exe\"", "/f"}));
  EXPECT_EQ(autoStartArguments(false, "ignored"),
            (std::vector<std::string>{"delete", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v",
                                      "QuorvellFinal", "/f"}));
}

TEST(AutoStartCommand, QuotingFollowsTheWindowsArgumentRules) {
  // Backslashes matter only in front of a quote. There they are doubled and one more escapes the
  // quote, so one becomes three and two become five. A trailing backslash is doubled as well, or
  // it would escape the closing quote.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"add", R"("add")"},
      {"", R"("")"},
      {"a b\tc", R"("a b	c")"},
      {R"(C:\dir\file)", R"("C:\dir\file")"},
      {R"(C:\dir\)", R"("C:\dir\\")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(a\\"b)", R"("a\\\\\"b")"},
      {R"("C:\Program Files\Q.exe")", R"("\"C:\Program Files\Q.exe\"")"},
      {"中文 路径", "\"中文 路径\""},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(quoteWindowsArg(arg), quoted) << arg;
  EXPECT_EQ(windowsCommandLine(R"(C:\Windows\system32\reg.exe)", {"delete", "/f"}),
            R"("C:\Windows\system32\reg.exe" "delete" "/f")");
}

}  // namespace
}  // namespace qv
