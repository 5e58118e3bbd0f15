/*
 * Drives the countdown model through free functions that act on global state: the record st, the
 * tab uiTab, and the date and time drafts. Fixture tests set the clock value now, call actions,
 * then compare fields, derived values such as remaining(), the repaint counter and the records
 * that savesDuring collects. Choosing fills the plan, starting turns it into a deadline, and
 * pausing, resuming or resetting work on that, so calls follow this order. Refusals are checked by
 * comparing the bytes of st before and after. The plain tests cover memory a host reads in place
 * and the default seam callbacks.
 */
#include <cstring>
#include <string>

#include "core/extension/extension.h"
#include "core/model/countdown.h"
#include "core/model/precise.h"
#include "core/model/seam.h"
#include "core/model/titles.h"
#include "test_support.h"

namespace qv {
namespace {

using test::localMs;
using test::ModelTest;
using test::repaints;

constexpr int64_t kMinuteMs = 60'000;

// ---- Memory the host reads ----

TEST(CoreMemory, SharedRecordIsPageAlignedAndTabStartsOnDay) {
  // Alignment to 4096 means the low twelve address bits are zero. The next checks compare
  // addresses, since a copy of st or ssDraft outside the shared record would stay invisible to the
  // host.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&qvCoreShared) % 4096, 0u);
  EXPECT_EQ(&st, &qvCoreShared.st);
  EXPECT_EQ(&ssDraft, &qvCoreShared.ssDraft);
  EXPECT_EQ(modeText(kModeDay).ptr, kModeSlots[0]);
}

TEST(CoreMemory, TornModeHeaderStaysInsideTheSlots) {
  // Any address of one word with the length of another.
  const std::string_view words[] = {kModeDay, kModeHour, kModePrecise, kModeNone};
  // The 16 pairs model a reader that takes pointer and length separately while the mode changes.
  // For instance, the address of "day" with the length 7 of "precise" still has to yield a view
  // that ends inside the slot array.
  for (auto a : words) {
    for (auto b : words) {
      const TextRef torn{modeText(a).ptr, int64_t(b.size())};
      const std::string_view v = textView(torn);
      EXPECT_GE(v.data(), &kModeSlots[0][0]);
      // sizeof covers the whole array of slots, so this bound is one past the last slot. A view
      // may reach it but not cross it.
      EXPECT_LE(v.data() + v.size(), &kModeSlots[0][0] + sizeof kModeSlots);
    }
  }
  // Even a length far past the slot is bounded by the slot.
  EXPECT_EQ(textView(TextRef{kModeSlots[3], 1000}).size(), kModeSlotSize);
  // Interned texts leave room for any mode word's length.
  const TextRef x = internText("x");
  // Compares the text and the six zero bytes after it. Seven bytes is the length of "precise", the
  // longest of the four mode words, so that length paired with this address still reads defined
  // bytes.
  EXPECT_EQ(std::memcmp(x.ptr, "x\0\0\0\0\0\0", 7), 0);
}

TEST(CoreMemory, InternedTextsAreSharedAndNeverMove) {
  const TextRef a = internText("v9.9.99");
  // Adds enough texts that storage which moved while growing would break the address taken first.
  for (int i = 0; i < 2000; ++i) internText("region_" + std::to_string(i));
  // Joined at run time, so an equal pointer has to come from comparing contents and not from two
  // literals sharing an address.
  const TextRef b = internText(std::string("v9.9.") + "99");
  EXPECT_EQ(a.ptr, b.ptr);
  EXPECT_EQ(textView(a), "v9.9.99");
  const std::string big(10000, 'q');
  EXPECT_EQ(textView(internText(big)), big);
}

TEST(CoreMemory, DateDraftBufferIsTheCoresOwnAndNeverMoves) {
  const char* buffer = dateDraft.ptr;
  ASSERT_NE(buffer, nullptr);
  setDateDraft("2026-12-15");
  EXPECT_EQ(dateDraft.ptr, buffer);
  // A full date takes ten bytes. The overwrite below replaces bytes without touching len, so it
  // relies on the length already being 10.
  EXPECT_EQ(dateDraft.len, 10);
  // The host overwrites the 10 bytes in place.
  std::memcpy(const_cast<char*>(dateDraft.ptr), "2027-01-02", 10);
  EXPECT_EQ(dateDraft.view(), "2027-01-02");
  // Free text is kept; too long a text is cut at a character boundary.
  std::string longText(kDateDraftCapacity - 1, 'a');
  // This character takes three bytes and starts one byte before the capacity, so it cannot fit
  // whole. It is dropped entirely, and the length ends at kDateDraftCapacity - 1 instead of
  // keeping a stray lead byte.
  longText += "日";
  setDateDraft(longText);
  EXPECT_EQ(dateDraft.ptr, buffer);
  EXPECT_EQ(size_t(dateDraft.len), kDateDraftCapacity - 1);
}

TEST(CoreMemory, TrimSpaceIsUnicodeAware) {
  // Trimming works on both ends and leaves inner spaces, and a text of nothing but white space
  // gives an empty view.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  v2  ", "v2"},       {"\t\n v2\r", "v2"}, {"\u3000v2\u00A0", "v2"},
      {"   ", ""},            {"", ""},            {"a b", "a b"},
      {"\xFF v2", "\xFF v2"},  // an invalid byte is not white space
  };
  for (auto [in, out] : cases) EXPECT_EQ(trimSpace(in), out) << in;
}

// ---- Extension block ----

TEST(ExtensionBlock, ConstantContentsAtTheirOffsets) {
  // Reads raw bytes by offset instead of by field name, so a field that was inserted or resized
  // shows up here even when the code still builds.
  const auto* b = reinterpret_cast<const unsigned char*>(&qvCoreShared.ext);
  auto text = [&](size_t off, size_t n) { return std::string_view(reinterpret_cast<const char*>(b + off), n); };
  EXPECT_EQ(text(0x000, 7), "compact");
  EXPECT_EQ(text(0x050, 7), QUORVELL_VERSION_LABEL);
  EXPECT_EQ(text(0x760, 7), QUORVELL_VERSION_LABEL);
  EXPECT_EQ(text(0x088, 12), "date_planner");
  // Lengths are UTF-8 bytes: nine characters of three bytes each make 27.
  EXPECT_EQ(text(0x0A0, 27), "选择日期与结束时间");
  EXPECT_EQ(text(0x720, 18), "Segoe Fluent Icons");
  // Takes eight bytes to check that the three of the character are followed by five zeros.
  EXPECT_EQ(text(0x740, 8), std::string_view("\xEE\xA3\x88\0\0\0\0\0", 8));
  EXPECT_EQ(text(0x748, 3), "\xEE\xA4\x9F");
  EXPECT_EQ(text(0x750, 3), "\xEE\xA8\xBB");
  EXPECT_EQ(text(0x758, 3), "\xEE\xB3\x8C");
  // Eight characters (24 bytes), two spaces, %d and four more characters (12 bytes) come to 40.
  // That runs from 0xD00 right up to 0xD28, where the next text starts, so no terminator separates
  // the two.
  EXPECT_EQ(text(0xD00, 40), "请选择倒计时时长  %d天倒计时");
  EXPECT_EQ(text(0xD28, 39), "请选择倒计时时长  0天倒计时");
  EXPECT_EQ(text(0xD50, 43), "请选择倒计时时长  %d小时倒计时");
  EXPECT_EQ(text(0xD80, 42), "请选择倒计时时长  0小时倒计时");
  EXPECT_EQ(text(0xDB0, 40), text(0xD00, 40));
  EXPECT_EQ(text(0xDD8, 43), text(0xD50, 43));
  // Some of these offsets are the byte just after a text: 0x088 + 12 is 0x094 and 0xD28 + 39 is
  // 0xD4F, which shows that those texts end in a zero.
  for (size_t off : {0x020u, 0x080u, 0x057u, 0x094u, 0x718u, 0xD4Fu}) EXPECT_EQ(b[off], 0) << off;
}

TEST_F(ModelTest, RequestsAreLevelsAndTouchNothingElse) {
  const auto before = test::bytesOf(st);
  // Raising the same request twice leaves 1 and not 2: a request is a flag that stays up until it
  // is cleared, not a count.
  const auto saves = savesDuring([] {
    raiseDatePlannerRequest();
    raiseDatePlannerRequest();
    raiseCompactRequest();
  });
  EXPECT_EQ(qvCoreShared.ext.datePlannerRequest, 1);
  EXPECT_EQ(qvCoreShared.ext.compactRequest, 1);
  EXPECT_EQ(test::bytesOf(st), before);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(repaints, 0);
  qvCoreShared.ext.compactRequest = qvCoreShared.ext.datePlannerRequest = 0;  // as the host does
}

// ---- Choosing values ----

TEST_F(ModelTest, SetDayAndHourClampAndSetTheMode) {
  // The columns after mode are the expected Days, Hours and TotalMs. Days are capped at 9999 and
  // hours at 24, so 12000 days give 9999 * kDayMs and 25 hours give 24 * kHourMs. Zero and
  // negative input give mode none.
  struct Case {
    bool hours;
    int64_t v;
    std::string_view mode;
    int64_t days, hoursOut, total;
  } cases[] = {
      {false, 3, kModeDay, 3, 0, 3 * kDayMs},
      {false, 12000, kModeDay, 9999, 0, 9999 * kDayMs},
      {false, -3, kModeNone, 0, 7, 0},
      {false, 0, kModeNone, 0, 7, 0},
      {true, 5, kModeHour, 0, 5, 5 * kHourMs},
      {true, 25, kModeHour, 0, 24, 24 * kHourMs},
      {true, 0, kModeNone, 4, 0, 0},
      {true, -1, kModeNone, 4, 0, 0},
  };
  for (const auto& c : cases) {
    st = defaultState();
    // Both plan fields and the deadline start non-zero, so the table shows what gets cleared.
    // Choosing 3 days sets Hours to 0, whereas choosing 0 days leaves Hours at 7; the hour rows
    // mirror this with Days at 4.
    st.Days = 4;
    st.Hours = 7;
    st.PreciseTarget = 123;
    const auto saves = savesDuring([&] { c.hours ? setHourLive(c.v, true) : setDay(c.v); });
    SCOPED_TRACE(testing::Message() << (c.hours ? "hours " : "days ") << c.v);
    EXPECT_EQ(textView(st.Mode), c.mode);
    EXPECT_EQ(st.Days, c.days);
    EXPECT_EQ(st.Hours, c.hoursOut);
    EXPECT_EQ(st.TotalMs, c.total);
    EXPECT_EQ(st.PreviewRemaining, c.total);
    // A chosen value clears the precise deadline; zero leaves it.
    EXPECT_EQ(st.PreciseTarget, c.mode == kModeNone ? 123 : 0);
    // The draft takes the clamped value, so 25 hours read back as 24.
    EXPECT_EQ(c.hours ? hourDraft : dayDraft, c.hours ? c.hoursOut : c.days);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].TotalMs, c.total);
    EXPECT_EQ(textView(uiTab), kModeDay);  // choosing never moves the tab
  }
}

TEST_F(ModelTest, HourDragRepaintsWithoutStoring) {
  const auto saves = savesDuring([] {
    // The false argument marks a value still being dragged. Six steps give six repaints and no
    // save, and the last value stays in st.
    for (int v = 1; v <= 6; ++v) setHourLive(v, false);
  });
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(repaints, 6);
  EXPECT_EQ(st.Hours, 6);
}

TEST_F(ModelTest, ChoosingWhileStartedIsRefusedSilently) {
  st.Mode = modeText(kModeDay);
  st.Days = 2;
  st.TotalMs = 2 * kDayMs;
  startCountdown();
  // The drafted date lies later than now, so applyPrecise is not refused for a past deadline; the
  // refusal has to come from the started run.
  setDateDraft("2026-02-01");
  hhDraft = 8;
  const auto before = test::bytesOf(st);
  repaints = 0;
  const auto saves = savesDuring([] {
    setDay(5);
    setHourLive(3, true);
    applyPrecise();
    clearPrecise();
    startCountdown();
    resumeCountdown();
  });
  EXPECT_EQ(test::bytesOf(st), before);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(repaints, 0);
  // clearPrecise zeroes the time drafts when it acts, so an hour still at 8 shows that it returned
  // before touching them.
  EXPECT_EQ(hhDraft, 8);
}

// ---- Starting ----

TEST_F(ModelTest, CanStartNeedsTabAndModeToAgree) {
  // Both words have to match, and the field belonging to that mode has to hold something: mode
  // hour with 5 hours fails on the day tab and passes on the hour tab. Matching "none" or empty
  // words is not enough, even with 3 days set.
  struct Case {
    std::string_view mode, tab;
    int64_t days, hours, target;
    bool ok;
  } cases[] = {
      {kModeDay, kModeDay, 1, 0, 0, true},
      {kModeDay, kModeDay, 0, 0, 0, false},
      {kModeHour, kModeDay, 0, 5, 0, false},  // the user moved to another tab
      {kModeHour, kModeHour, 0, 5, 0, true},
      {kModePrecise, kModePrecise, 0, 0, 1, true},
      {kModePrecise, kModePrecise, 0, 0, 0, false},  // deadline is now: not later
      {kModeNone, kModeNone, 3, 3, 0, false},
      {"", "", 3, 0, 0, false},
  };
  for (const auto& c : cases) {
    st = defaultState();
    st.Mode = c.mode.empty() ? TextRef{} : modeText(c.mode);
    uiTab = c.tab.empty() ? TextRef{} : modeText(c.tab);
    st.Days = c.days;
    st.Hours = c.hours;
    // A target column of 1 means one millisecond after now and 0 means now itself, which pins down
    // the strict comparison.
    st.PreciseTarget = c.target ? now + c.target : now;
    EXPECT_EQ(canStart(), c.ok) << c.mode << "/" << c.tab;
  }
  st = defaultState();
  st.Mode = modeText(kModeDay);
  st.Days = 1;
  st.Started = true;
  EXPECT_FALSE(canStart());
}

TEST_F(ModelTest, DayRunPauseResumeFinish) {
  setDay(2);
  EXPECT_EQ(runState(), RunState::Idle);
  startCountdown();
  EXPECT_EQ(runState(), RunState::Running);
  EXPECT_EQ(st.EndAt, now + 2 * kDayMs);
  EXPECT_EQ(st.StartAt, now);
  // The paused amount is already filled at the start, with the full two days.
  EXPECT_EQ(st.PausedRemaining, 2 * kDayMs);
  now += 10 * kMinuteMs;
  EXPECT_EQ(remaining(), 2 * kDayMs - 10 * kMinuteMs);
  pauseCountdown();
  EXPECT_EQ(runState(), RunState::Paused);
  EXPECT_EQ(st.PausedRemaining, 2 * kDayMs - 10 * kMinuteMs);
  now += kHourMs;  // paused time does not count
  EXPECT_EQ(remaining(), 2 * kDayMs - 10 * kMinuteMs);
  resumeCountdown();
  // Resuming builds a new deadline from the saved rest, which puts EndAt later by the hour spent
  // paused.
  EXPECT_EQ(st.EndAt, now + 2 * kDayMs - 10 * kMinuteMs);
  // Paused after the deadline, before the ticker finished the run: finished, resume refused.
  now = st.EndAt + 5;
  pauseCountdown();
  EXPECT_EQ(st.PausedRemaining, 0);
  // A started, paused record with nothing left reads as Finished, and resuming has to leave its
  // bytes as they are.
  EXPECT_EQ(runState(), RunState::Finished);
  EXPECT_EQ(remaining(), 0);
  const auto before = test::bytesOf(st);
  resumeCountdown();
  EXPECT_EQ(test::bytesOf(st), before);
}

TEST_F(ModelTest, PrecisePauseMovesTheDeadline) {
  const int64_t deadline = now + 3 * kHourMs;
  setPreciseDrafts(deadline);
  uiTab = modeText(kModePrecise);
  applyPrecise();
  // The drafts hold whole seconds, so the target is read back from st rather than taken as
  // deadline, which still carries the clock's milliseconds.
  const int64_t target = st.PreciseTarget;
  ASSERT_GT(target, now);
  startCountdown();
  now += kMinuteMs;
  pauseCountdown();
  const int64_t left = remaining();
  now += 10 * kMinuteMs;
  resumeCountdown();
  // In precise mode the target itself moves: ten minutes paused push PreciseTarget and EndAt ten
  // minutes later, so the rest after resuming equals the rest at the pause.
  EXPECT_EQ(st.PreciseTarget, target + 10 * kMinuteMs);
  EXPECT_EQ(st.EndAt, st.PreciseTarget);
  EXPECT_EQ(remaining(), left);
}

TEST_F(ModelTest, PreciseDeadlinePassedAtStartChangesNothing) {
  setPreciseDrafts(now + kMinuteMs);
  uiTab = modeText(kModePrecise);
  applyPrecise();
  // The plan was accepted with about a minute to go, and two minutes later its deadline has
  // passed. Mode and tab still agree, so the deadline is what stops the start.
  now += 2 * kMinuteMs;
  const auto before = test::bytesOf(st);
  const auto saves = savesDuring([] { startCountdown(); });
  EXPECT_EQ(test::bytesOf(st), before);
  EXPECT_TRUE(saves.empty());
}

TEST_F(ModelTest, ResetKeepsPreferencesAndRestoresThePlan) {
  // Static, because the captureless lambda stored in the seam cannot reach an automatic local
  // variable.
  static int interactionsEnded = 0;
  seam().endInteraction = [] { ++interactionsEnded; };
  uiTab = modeText(kModeHour);
  setHourLive(5, true);
  st.Reminder = 2;
  st.Theme = 3;
  st.TopMost = true;
  st.MinimizeToTray = false;
  st.CustomAccent = 42;
  st.VersionOverride = internText("x1");
  st.AutoDarkTheme = 4;
  startCountdown();
  st.ReminderSent = true;
  now += kHourMs;
  // The tab is moved away from the plan, so the reset has to bring it back to hour.
  uiTab = modeText(kModeDay);
  const auto saves = savesDuring([] { resetCountdown(); });
  EXPECT_EQ(interactionsEnded, 1);
  EXPECT_EQ(runState(), RunState::Idle);
  // The preview returns to the full five hours although one of them had run: it comes from the
  // plan and not from the rest.
  EXPECT_EQ(st.PreviewRemaining, 5 * kHourMs);
  EXPECT_EQ(st.TotalMs, 5 * kHourMs);
  EXPECT_EQ(textView(uiTab), kModeHour);
  EXPECT_EQ(st.EndAt + st.StartAt + st.PausedRemaining, 0);
  EXPECT_FALSE(st.ReminderSent);
  EXPECT_EQ(st.Reminder, 2);
  EXPECT_EQ(st.Theme, 3);
  EXPECT_TRUE(st.TopMost);
  EXPECT_FALSE(st.MinimizeToTray);
  EXPECT_EQ(st.CustomAccent, 42u);
  EXPECT_EQ(textView(st.VersionOverride), "x1");
  EXPECT_EQ(st.AutoDarkTheme, 4);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(saves[0].Started);
}

TEST_F(ModelTest, ResetInOtherModes) {
  // A precise deadline already passed gives a zero preview; "none" keeps the tab.
  st.Mode = modeText(kModePrecise);
  // One millisecond in the past, so target minus now would be -1 and the preview has to stop at
  // zero.
  st.PreciseTarget = now - 1;
  st.Started = true;
  resetCountdown();
  EXPECT_EQ(st.PreviewRemaining, 0);
  EXPECT_EQ(textView(uiTab), kModePrecise);
  st.Mode = modeText(kModeNone);
  uiTab = modeText(kModeHour);
  resetCountdown();
  EXPECT_EQ(textView(uiTab), kModeHour);
  // Absurd loaded values saturate instead of overflowing.
  st.Mode = modeText(kModeDay);
  st.Days = INT64_MAX / 2;
  resetCountdown();
  EXPECT_EQ(st.TotalMs, INT64_MAX);
}

TEST_F(ModelTest, RemainingSecondsRoundUp) {
  // A started fraction counts as a whole second: 1001 ms gives 2 while 1000 gives 1, and a
  // negative amount gives 0. INT64_MAX rules out adding 999 before dividing, as that sum would
  // overflow.
  const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {-5, 0}, {1, 1}, {999, 1}, {1000, 1}, {1001, 2}, {INT64_MAX, INT64_MAX / 1000 + 1}};
  for (auto [ms, secs] : cases) {
    // No run is started here, so the remaining time comes straight from the preview field.
    st.PreviewRemaining = ms;
    EXPECT_EQ(remainingSeconds(), secs) << ms;
  }
}

TEST_F(ModelTest, ReminderCyclesThroughFourLevels) {
  // The next level is the old one plus one, modulo 4, with a result from 0 to 3: 7 gives 8 and so
  // 0, and -2 gives -1 and so 3. INT64_MAX has to reach 0 without the addition overflowing.
  const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 0}, {-2, 3}, {INT64_MAX, 0}};
  for (auto [from, to] : cases) {
    st.Reminder = from;
    const auto saves = savesDuring([] { toggleReminder(); });
    EXPECT_EQ(st.Reminder, to) << from;
    EXPECT_EQ(saves.size(), 1u);
  }
  // The text does not wrap as the toggle does: 7 reads as off, although 7 modulo 4 is 3, the level
  // whose text stands on the next line.
  EXPECT_EQ(reminderText(7), "提醒：关闭");
  EXPECT_EQ(reminderText(3), "提醒：仅到期");
}

TEST_F(ModelTest, KeepAwakeOnlyWhileRunningWithTheSetting) {
  // The lowest bit is expected when the setting, Started and Running are all true, and the top bit
  // in all four rows. A paused run drops the low bit even with the setting on.
  struct Case {
    bool keep, started, running;
    uint32_t flags;
  } cases[] = {
      {true, true, true, 0x80000001},
      {true, true, false, 0x80000000},
      {false, true, true, 0x80000000},
      {true, false, false, 0x80000000},
  };
  for (const auto& c : cases) {
    st.KeepAwake = c.keep;
    st.Started = c.started;
    st.Running = c.running;
    EXPECT_EQ(keepAwakeFlags(), c.flags);
  }
}

// ---- Precise drafts ----

TEST_F(ModelTest, ParsePreciseDraftIsStrict) {
  // Each refused row breaks one rule: a day the month lacks, a missing leading zero, a space at
  // either end, a time part out of range, or no date at all. Nothing is trimmed or rounded into
  // shape.
  struct Case {
    const char* date;
    int64_t hh, mm, ss;
    bool ok;
  } cases[] = {
      {"2026-01-11", 8, 0, 0, true},   {"2026-02-30", 8, 0, 0, false}, {"2026-1-11", 8, 0, 0, false},
      {"2026-01-1", 8, 0, 0, false},   {" 2026-01-11", 8, 0, 0, false}, {"2026-01-11 ", 8, 0, 0, false},
      {"2026-01-11", 24, 0, 0, false}, {"2026-01-11", 8, 60, 0, false}, {"2026-01-11", 8, 0, -1, false},
      {"", 8, 0, 0, false},
  };
  for (const auto& c : cases) {
    setDateDraft(c.date);
    hhDraft = c.hh, mmDraft = c.mm, ssDraft = c.ss;
    const auto r = parsePreciseDraft();
    EXPECT_EQ(r.has_value(), c.ok) << c.date << " " << c.hh << ":" << c.mm << ":" << c.ss;
  }
  setDateDraft("2026-01-11");
  hhDraft = 99;
  EXPECT_EQ(parsePreciseDraft().error().message(), "invalid");
}

TEST_F(ModelTest, ApplyNeedsADeadlineLaterThanNow) {
  now = localMs(2026, 1, 10, 10, 15, 42);
  // The clock stands on a whole second here, so the drafts equal now exactly and the deadline is
  // refused as not later.
  setPreciseDrafts(now);
  const auto saves = savesDuring([] { applyPrecise(); });
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(st.Mode.len, 0);
  // One second is the smallest step the drafts can hold, and it gives a preview of exactly 1000
  // ms.
  ++ssDraft;
  applyPrecise();
  EXPECT_EQ(textView(st.Mode), kModePrecise);
  EXPECT_EQ(st.PreviewRemaining, 1000);
  EXPECT_EQ(textView(uiTab), kModeDay);  // applying does not move the tab
}

TEST_F(ModelTest, QuickTargetTruncatesToTheSecond) {
  // now is 10:15:42.700
  st.Days = 3;
  quickPrecise(kHourMs);
  EXPECT_EQ(dateDraft.view(), "2026-01-10");
  // Packs hour, minute and second into one decimal number: 11, 15 and 42 become 111542.
  EXPECT_EQ(hhDraft * 10000 + mmDraft * 100 + ssDraft, 111542);
  EXPECT_EQ(st.PreciseTarget, localMs(2026, 1, 10, 11, 15, 42));
  // The hour is added to 10:15:42.700 and the .700 is cut off, so 3,599,300 ms remain instead of
  // 3,600,000.
  EXPECT_EQ(st.PreviewRemaining, kHourMs - 700);
  EXPECT_EQ(st.Days, 0);
}

TEST_F(ModelTest, QuickTomorrowWhileRunningChangesOnlyTheDrafts) {
  setDay(1);
  startCountdown();
  const auto before = test::bytesOf(st);
  const auto saves = savesDuring([] { quickTomorrow(); });
  EXPECT_EQ(test::bytesOf(st), before);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(dateDraft.view(), "2026-01-10");
  EXPECT_EQ(hhDraft * 10000 + mmDraft * 100 + ssDraft, 101542);
}

TEST_F(ModelTest, ClearLeavesDayAndHourModesAlone) {
  setHourLive(5, true);
  hhDraft = 7, mmDraft = 8, ssDraft = 9;
  // Space and tab count as blank, so this date is replaced, whereas the typed text further down is
  // kept.
  setDateDraft(" \t");
  const auto saves = savesDuring([] { clearPrecise(); });
  EXPECT_EQ(hhDraft + mmDraft + ssDraft, 0);
  EXPECT_EQ(dateDraft.view(), "2026-01-10");  // blank date becomes today
  EXPECT_EQ(textView(st.Mode), kModeHour);
  EXPECT_EQ(st.TotalMs, 5 * kHourMs);
  // Clearing in hour mode is still saved once, even though the mode and the total stay the same.
  EXPECT_EQ(saves.size(), 1u);
  // In precise mode the deadline goes and the mode becomes "none"; a typed date stays.
  quickPrecise(kHourMs);
  setDateDraft("not a date");
  clearPrecise();
  EXPECT_EQ(textView(st.Mode), kModeNone);
  EXPECT_EQ(st.PreciseTarget + st.TotalMs + st.PreviewRemaining, 0);
  EXPECT_EQ(dateDraft.view(), "not a date");
}

TEST_F(ModelTest, StartAfterApplyMeasuresFromTheStart) {
  uiTab = modeText(kModePrecise);
  quickPrecise(3 * kHourMs);
  now += kMinuteMs;
  startCountdown();
  // The clock moved on a minute after applying, so the total is measured again at the start: just
  // under 2 hours 59 minutes.
  EXPECT_EQ(st.TotalMs, st.PreciseTarget - now);
  EXPECT_EQ(remaining(), st.TotalMs);
  EXPECT_EQ(st.EndAt, st.PreciseTarget);
}

TEST_F(ModelTest, DraftsFollowLocalTimeAcrossDaylightSaving) {
  // 24 hours after noon before a change is 13:00 (spring) or 11:00 (autumn) on the next day.
  struct Case {
    int64_t start;
    const char* date;
    int64_t hh;
  } cases[] = {
      {localMs(2026, 3, 28, 12, 0, 0), "2026-03-29", 13},
      {localMs(2026, 10, 24, 12, 0, 0), "2026-10-25", 11},
  };
  for (const auto& c : cases) {
    now = c.start;
    quickPrecise(24 * kHourMs);
    EXPECT_EQ(dateDraft.view(), c.date);
    EXPECT_EQ(hhDraft, c.hh);
    // The 24 hours are elapsed time, so the target is exact and the local clock reading is what
    // shifts by the hour gained or lost.
    EXPECT_EQ(st.PreciseTarget, now + 24 * kHourMs);
    EXPECT_EQ(st.PreviewRemaining, 24 * kHourMs);
  }
  // A time in the spring gap does not exist; one in the autumn overlap is its first instant, as
  // the host reads the drafts it writes.
  now = localMs(2026, 3, 1, 0, 0, 0);
  const int64_t overlapUtc = 1792888200000;  // 2026-10-25 00:30 UTC
  setDateDraft("2026-03-29");
  hhDraft = 2, mmDraft = 30, ssDraft = 0;
  // Local clocks skip from 02:00 to 03:00 on this date, so 02:30 has no instant and parsing fails.
  EXPECT_FALSE(parsePreciseDraft());
  setDateDraft("2026-10-25");
  ASSERT_TRUE(parsePreciseDraft());
  // 02:30 happens twice on this date, at 00:30 UTC and again an hour later, and the earlier one is
  // taken.
  EXPECT_EQ(*parsePreciseDraft(), overlapUtc);
}

// ---- Titles ----

TEST_F(ModelTest, TitlesFollowTabBeforeStartAndModeAfter) {
  // The title follows the tab before the start and the mode after it, while autoT and plan follow
  // the mode throughout. With 5 hours chosen and the day tab open, the title shows 0 days until
  // Started is set, and then 5 hours.
  struct Case {
    std::string_view mode, tab;
    int64_t days, hours, target;
    bool started;
    const char *title, *autoT, *plan;
  } cases[] = {
      {"", kModeDay, 0, 0, 0, false, "请选择倒计时时长  0天倒计时", "请选择倒计时时长", "未设置"},
      {kModeHour, kModeDay, 0, 5, 0, false, "请选择倒计时时长  0天倒计时", "请选择倒计时时长  5小时倒计时", "5 小时计划"},
      {kModeHour, kModeDay, 0, 5, 0, true, "请选择倒计时时长  5小时倒计时", "请选择倒计时时长  5小时倒计时", "5 小时计划"},
      {kModeDay, kModeDay, 12, 0, 0, false, "请选择倒计时时长  12天倒计时", "请选择倒计时时长  12天倒计时", "12 天计划"},
      {kModeDay, kModeHour, 12, 0, 0, false, "请选择倒计时时长  0小时倒计时", "请选择倒计时时长  12天倒计时", "12 天计划"},
      {kModePrecise, kModePrecise, 0, 0, 0, false, "精确时间倒计时 · 请设置截止时间", "请选择倒计时时长", "精确截止时间"},
      {kModePrecise, kModePrecise, 0, 0, 1, false, "2025-03-09 07:05:00 倒计时", "2025-03-09 07:05:00 倒计时", "精确截止时间"},
      {kModeNone, kModeHour, 0, 0, 0, false, "请选择倒计时时长  0小时倒计时", "请选择倒计时时长", "未设置"},
      {kModeNone, "settings", 0, 0, 0, false, "请选择倒计时", "请选择倒计时时长", "未设置"},
  };
  for (const auto& c : cases) {
    st = defaultState();
    st.Mode = c.mode.empty() ? TextRef{} : modeText(c.mode);
    uiTab = modeText(c.tab);
    st.Days = c.days;
    st.Hours = c.hours;
    // The target column is a switch here: non-zero stands for one fixed local time, whose month,
    // day, hour and minute come out with leading zeros.
    st.PreciseTarget = c.target ? localMs(2025, 3, 9, 7, 5, 0) : 0;
    st.Started = c.started;
    SCOPED_TRACE(testing::Message() << c.mode << "/" << c.tab);
    EXPECT_EQ(displayGoalTitle(), c.title);
    EXPECT_EQ(autoTitle(), c.autoT);
    EXPECT_EQ(planText(), c.plan);
  }
}

// ---- The seam ----

// With nothing behind it every member can be called: the actions do nothing and the queries
// answer as if there were no window and no system.
TEST(Seam, DefaultsCanBeCalledAndAnswerAsWithoutAWindow) {
  // Built without any setup, so a member that had no default to call would fail in this test.
  const Seam s;
  s.repaint();
  s.repaintArea({1, 2, 3, 4});
  s.recolorWindow();
  s.endInteraction();
  s.captureMouse();
  s.releaseMouse();
  s.setEditorPosition({1, 2, 3, 4});
  s.showEditor("12");
  s.hideEditor();
  s.applyTopMost();
  s.toggleFullscreen();
  s.trayBalloon("title", "text");
  s.openFolder("C:\\Q");
  s.store();
  s.requestAutoStart(true);
  EXPECT_EQ(s.cursorLogical(), Point{});
  EXPECT_EQ(s.getEditorText(), std::nullopt);
  EXPECT_FALSE(s.systemUsesLight());
  const Result<uint32_t> exitCode = s.runRegistryTool({"add"});
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_EQ(s.programPath(), "");
}

}  // namespace
}  // namespace qv
