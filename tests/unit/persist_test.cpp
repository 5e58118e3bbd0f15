/*
 * Checks how the state record becomes JSON and how it gets to disk and back. Codec tests work on
 * values alone, while the fixture tests point APPDATA at a private folder, so that initConfig,
 * loadState and the save functions use real files there. Loading fills the global record, the tab
 * and the drafts. Saving goes straight through writeConfig or through a background worker, which
 * is started before saveState and stopped to wait for pending writes. The later tests break writes
 * on purpose, with blocked paths, a size limit and killed child processes, and look at what the
 * file holds afterwards.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "contract/names.h"
#include "core/model/countdown.h"
#include "core/persist/codec.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The exact text of a fresh record: fixed key order, two-space indent and no newline after the
// closing brace. It also serves as the old file that a failed save has to leave untouched.
constexpr char kFreshFile[] =
    "{\n"
    "  \"mode\": \"\",\n"
    "  \"days\": 0,\n"
    "  \"hours\": 0,\n"
    "  \"total_ms\": 0,\n"
    "  \"precise_target\": 0,\n"
    "  \"preview_remaining\": 0,\n"
    "  \"started\": false,\n"
    "  \"running\": false,\n"
    "  \"end_at\": 0,\n"
    "  \"start_at\": 0,\n"
    "  \"paused_remaining\": 0,\n"
    "  \"reminder\": 0,\n"
    "  \"auto_start\": false,\n"
    "  \"reminder_sent\": false,\n"
    "  \"theme\": 0,\n"
    "  \"top_most\": false,\n"
    "  \"minimize_to_tray\": true,\n"
    "  \"close_to_tray\": false,\n"
    "  \"show_clock\": true,\n"
    "  \"keep_awake\": false,\n"
    "  \"custom_accent\": 14441597,\n"
    "  \"custom_hint\": 11585855,\n"
    "  \"settings_version\": 2,\n"
    "  \"version_override\": \"\",\n"
    "  \"version_locked\": false,\n"
    "  \"auto_theme\": false,\n"
    "  \"auto_dark_theme\": 1\n"
    "}";

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of this statement, so the bytes have left its
// buffer before the caller loads the file.
void writeFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A private APPDATA for each test.
class ConfigTest : public test::ModelTest {
 protected:
  // The order matters: the base fixture first, then an empty folder, then APPDATA, and initConfig
  // last because it builds configPath from that variable.
  void SetUp() override {
    ModelTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("qv_persist_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("APPDATA", dir.c_str(), 1);
    initConfig();
  }
  void TearDown() override {
    fs::remove_all(dir);
    ModelTest::TearDown();
  }
  // Writes the text as the configuration file, loads it and returns a copy of the global record.
  // The tab and the drafts change as well and are read from their globals.
  State loadFrom(std::string_view json) {
    writeFile(configPath, json);
    loadState();
    return st;
  }
  fs::path dir;
};

// ---- Writing ----

TEST(Codec, FreshInstallationIsByteExact) { EXPECT_EQ(encodeState(defaultState()), kFreshFile); }

TEST(Codec, StringEscaping) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string_view("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {"<a>&", "\"\\u003ca\\u003e\\u0026\""},
      {"\u2028\u2029", "\"\\u2028\\u2029\""},
      {"a\xFF" "b", "\"a\\ufffdb\""},
      {"\xE5\xBC", "\"\\ufffd\\ufffd\""},  // cut short
      {"/ \x7f 开始 \xF0\x9F\x98\x80", "\"/ \x7f 开始 \xF0\x9F\x98\x80\""},
  };
  for (auto [in, out] : cases) {
    State s;
    s.VersionOverride = TextRef::of(in);
    const std::string json = encodeState(s);
    // Includes the indent, the key and the trailing comma, so a match means that nothing extra
    // stands before or after the value.
    const std::string line = "  \"version_override\": " + std::string(out) + ",\n";
    EXPECT_NE(json.find(line), std::string::npos) << out;
  }
}

TEST(Codec, EveryFieldRoundTrips) {
  State s;
  s.Mode = TextRef::of("précis\"<\u2028>");
  // The extremes show that numbers pass as full 64-bit integers; a detour through double would
  // change INT64_MAX.
  s.Days = INT64_MIN;
  s.Hours = INT64_MAX;
  s.TotalMs = 3;
  s.PreciseTarget = 4;
  s.PreviewRemaining = 5;
  s.Started = true;
  s.Running = true;
  s.EndAt = 6;
  s.StartAt = 7;
  s.PausedRemaining = 8;
  s.Reminder = 9;
  s.AutoStart = true;
  s.ReminderSent = true;
  s.Theme = 10;
  s.TopMost = true;
  s.MinimizeToTray = false;
  s.CloseToTray = true;
  s.ShowClock = false;
  s.KeepAwake = true;
  s.CustomAccent = 4294967295u;
  s.CustomHint = 1;
  s.SettingsVersion = 11;
  s.VersionOverride = TextRef::of("v\t2 \xF0\x9F\x98\x80");
  s.VersionLocked = true;
  s.AutoTheme = true;
  s.AutoDarkTheme = -12;
  auto d = decodeState(encodeState(s));
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(d->mode, s.Mode.view());
  EXPECT_EQ(d->versionOverride, s.VersionOverride.view());
  // Decoded texts arrive as strings beside the record, so they are compared first and then put
  // back before the whole record is encoded again.
  d->st.Mode = s.Mode;
  d->st.VersionOverride = s.VersionOverride;
  const std::string json = encodeState(s);
  EXPECT_EQ(encodeState(d->st), json);
  // The line of the opening brace and the 27 field lines give 28 newlines.
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 28);  // escaped texts add no line
}

// ---- Reading rules ----

TEST(Codec, ReadingRules) {
  // Key case is ignored, an exact spelling beats other spellings, and among equals the later one
  // wins, so dAys 4 followed by Days 5 gives 5. A null leaves the earlier value, so 3 followed by
  // null stays 3. Ranges are strict: 4294967296 is one past the 32-bit maximum and fails, while -0
  // passes.
  struct Case {
    std::string json;
    bool ok;
    int64_t days = 0;
    std::string mode = "";
  } cases[] = {
      {R"({"days":3})", true, 3},
      {R"({"DAYS":3})", true, 3},
      {"{\"\u212Aeep_awake\":true,\"Day\xC5\xBF\":4}", true, 4},  // Kelvin sign, long s
      {R"({"days":3,"days":4})", true, 4},
      {R"({"days":3,"Days":4})", true, 3},  // the exact spelling wins whatever the order
      {R"({"Days":4,"days":3})", true, 3},
      {R"({"dAys":4,"Days":5})", true, 5},
      {R"({"days":3,"days":null})", true, 3},
      {R"({"days":null})", true, 0},
      {R"({"unknown":{"a":[1,{"b":null}],"c":"\u00e9"},"days":2})", true, 2},
      {R"({"mode":"\u0064ay"})", true, 0, "day"},
      {"{\"mode\":\"\xFFx\"}", true, 0, "\xEF\xBF\xBDx"},
      {R"({"mode":"\ud83d\ude00\ud800"})", true, 0, "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
      {R"({"days":-9223372036854775808})", true, INT64_MIN},
      {R"({"days":9223372036854775807})", true, INT64_MAX},
      {" \r\n\t{ } \n", true},
      {"\xEF\xBB\xBF{\"days\":3}", true, 3},  // one byte-order mark, as Windows editors save it
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {" \xEF\xBB\xBF{}", false},
      {"null", true},
      {"{}", true},
      {R"({"days":9223372036854775808})", false},
      {R"({"days":"3"})", false},
      {R"({"days":3.0})", false},
      {R"({"days":3e0})", false},
      {R"({"days":true})", false},
      {R"({"Days":"x","days":1})", false},  // a losing key still has to have the right type
      {R"({"started":1})", false},
      {R"({"mode":5})", false},
      {R"({"custom_accent":4294967296})", false},
      {R"({"custom_accent":-1})", false},
      {R"({"custom_accent":-0})", true},
      {R"({"days":01})", false},
      {R"({"days":3,})", false},
      {R"({"days":3} x)", false},
      {R"({"days":3}{})", false},
      {"{\"mode\":\"a\nb\"}", false},
      {R"({"mode":"\x41"})", false},
      {R"([{"days":3}])", false},
      {"3", false},
      {"\"x\"", false},
      {"", false},
      {"nul", false},
      {R"({"unknown":[1,2,}])", false},
      {R"({"days":3)", false},
  };
  for (const auto& c : cases) {
    const auto d = decodeState(c.json);
    EXPECT_EQ(d.has_value(), c.ok) << c.json;
    // A refused text has no record to inspect, and a row with the wrong outcome has been reported
    // just above.
    if (!d || !c.ok) continue;
    EXPECT_EQ(d->st.Days, c.days) << c.json;
    EXPECT_EQ(d->mode, c.mode) << c.json;
    EXPECT_FALSE(d->st.MinimizeToTray);  // fields not in the file are zero, not defaults
  }
}

// ---- Loading ----

TEST_F(ConfigTest, PathComesFromAppData) {
  EXPECT_EQ(configPath, (dir / kCoreDataFolder / kCoreConfigFile).string());
  EXPECT_TRUE(fs::is_directory(dir / kCoreDataFolder));
  // An empty variable falls back to the working directory. The folder made there lies outside dir,
  // so it is removed here and not by TearDown.
  setenv("APPDATA", "", 1);
  initConfig();
  EXPECT_EQ(configPath, (fs::path(".") / kCoreDataFolder / kCoreConfigFile).string());
  fs::remove_all(kCoreDataFolder);
}

TEST_F(ConfigTest, NoFileGivesDefaultsAndTheFirstSaveWritesThem) {
  loadState();
  EXPECT_EQ(encodeState(st), kFreshFile);
  EXPECT_EQ(textView(uiTab), kModeDay);
  EXPECT_EQ(configPath.empty(), false);
  savesDuring([] {});  // nothing changed: nothing written
  EXPECT_FALSE(fs::exists(configPath));
  startSaveWorker();
  saveState();
  // Stopping waits for the pending write, so the file is complete when it is read.
  stopSaveWorker();
  EXPECT_EQ(readFile(configPath), kFreshFile);
  EXPECT_FALSE(fs::exists(configPath + ".tmp"));
}

TEST_F(ConfigTest, RepairsAndMigration) {
  // The minimize and clock columns show the version step: a record with settings_version absent or
  // 0 gets both switched on, even where the file says false, whereas version 2 keeps its values
  // and reads an absent field as false. A zero accent or hint becomes its default. A dark theme of
  // 9 falls back to 1, while a theme of 9 is kept.
  struct Case {
    const char* json;
    bool minimize, clock;
    uint32_t accent;
    int64_t dark, theme;
    std::string_view tab;
  } cases[] = {
      {R"({"mode":"hour","hours":5})", true, true, 14441597, 1, 0, kModeHour},
      {R"({"mode":"hour","settings_version":2,"show_clock":false})", false, false, 14441597, 1, 0, kModeHour},
      {R"({"settings_version":0,"show_clock":false,"minimize_to_tray":false})", true, true, 14441597, 1, 0, kModeDay},
      {R"({"custom_accent":0,"custom_hint":5})", true, true, 14441597, 1, 0, kModeDay},
      {R"({"custom_accent":255,"auto_dark_theme":9,"theme":9})", true, true, 255, 1, 9, kModeDay},
      {R"({"auto_dark_theme":4,"mode":"precise"})", true, true, 14441597, 4, 0, kModePrecise},
      {R"({"mode":"none"})", true, true, 14441597, 1, 0, kModeDay},
      {R"({"Mode":"day","days":3})", true, true, 14441597, 1, 0, kModeDay},
      {R"({"days":"3","show_clock":false})", true, true, 14441597, 1, 0, kModeDay},  // unreadable: defaults
      {"", true, true, 14441597, 1, 0, kModeDay},
  };
  for (const auto& c : cases) {
    // Starts on hour, so a row that expects day shows that loading moved the tab.
    uiTab = modeText(kModeHour);
    const State s = loadFrom(c.json);
    SCOPED_TRACE(c.json);
    EXPECT_EQ(s.MinimizeToTray, c.minimize);
    EXPECT_EQ(s.ShowClock, c.clock);
    EXPECT_EQ(s.CustomAccent, c.accent);
    // The hint has no column of its own: 5 is expected where the text holds it, and the default
    // 11585855 elsewhere.
    EXPECT_EQ(s.CustomHint, c.accent == 255 ? 11585855u : (std::string_view(c.json).find("\"custom_hint\":5") != std::string_view::npos ? 5u : 11585855u));
    EXPECT_EQ(s.AutoDarkTheme, c.dark);
    EXPECT_EQ(s.Theme, c.theme);
    EXPECT_EQ(s.SettingsVersion, 2);
    EXPECT_EQ(textView(uiTab), c.tab);
  }
  // Loaded mode words share the constant slots with the tab; other texts are interned.
  loadFrom(R"({"mode":"hour","hours":30,"version_override":"  v2 "})");
  EXPECT_EQ(st.Mode.ptr, uiTab.ptr);
  EXPECT_EQ(st.Hours, 30);  // loading does not clamp
  EXPECT_EQ(hourDraft, 30);
  EXPECT_EQ(appVersion(), "v2");
  // An unknown mode word survives in the record, but the tab falls back to day.
  loadFrom(R"({"mode":"weird"})");
  EXPECT_EQ(textView(st.Mode), "weird");
  EXPECT_EQ(textView(uiTab), kModeDay);
}

TEST_F(ConfigTest, InitialPreciseDrafts) {
  // From the stored deadline, or an hour from now with the seconds dropped.
  loadFrom(R"({"precise_target":)" + std::to_string(test::localMs(2026, 7, 4, 21, 5, 9, 500)) + "}");
  EXPECT_EQ(dateDraft.view(), "2026-07-04");
  // The stored half second is dropped: 21:05:09.500 reads as 210509.
  EXPECT_EQ(hhDraft * 10000 + mmDraft * 100 + ssDraft, 210509);
  loadFrom("{}");
  EXPECT_EQ(dateDraft.view(), "2026-01-10");
  // An hour after 10:15:42.700 is 11:15:42.700, and without its seconds that gives 111500.
  EXPECT_EQ(hhDraft * 10000 + mmDraft * 100 + ssDraft, 111500);
  // An hour after 23:30 on the last day of the year changes day, month and year at once, so the
  // date draft has to move together with the hour.
  now = test::localMs(2026, 12, 31, 23, 30, 0);
  loadFrom("{}");
  EXPECT_EQ(dateDraft.view(), "2027-01-01");
  EXPECT_EQ(hhDraft, 0);
}

TEST_F(ConfigTest, AppVersion) {
  // A blank override, spaces included, falls back to the built-in label. Other texts are trimmed
  // at the ends and keep their inner spaces.
  const std::pair<const char*, std::string_view> cases[] = {
      {"", QUORVELL_VERSION_LABEL}, {"   ", QUORVELL_VERSION_LABEL}, {" v2.0 \t", "v2.0"}, {"beta 1", "beta 1"}};
  for (auto [override, label] : cases) {
    st.VersionOverride = internText(override);
    EXPECT_EQ(appVersion(), label);
  }
}

// ---- Saving ----

TEST_F(ConfigTest, BurstWhileWritingCausesExactlyOneFurtherWrite) {
  // Static so that the captureless writer can use them. They are reset below in case the test is
  // repeated within one process.
  static std::mutex mu;
  static std::condition_variable cv;
  static bool writing = false, release = false;
  static std::vector<State> written;
  written.clear();
  writing = release = false;
  // The writer holds the first write open until release is set, which lets the burst arrive while
  // a write is in progress.
  startSaveWorker([](const State& s) {
    std::unique_lock lock(mu);
    written.push_back(s);
    writing = true;
    cv.notify_all();
    cv.wait(lock, [] { return release; });
    return Status{};
  });
  st.Days = -1;
  saveState();
  {
    std::unique_lock lock(mu);
    // Waits until the writer has the first record. Without this the burst could replace -1 before
    // it was taken, and a single write would do.
    cv.wait(lock, [] { return writing; });
  }
  // None of these calls may block, since the writer is still waiting for release. They collapse
  // into one pending record that holds the newest value, 9999.
  for (int i = 0; i < 10000; ++i) {
    st.Days = i;
    saveState();
  }
  {
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  // Stopping lets the pending record be written first, so the list is complete and no longer
  // shared when it is read without the lock.
  stopSaveWorker();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].Days, -1);
  EXPECT_EQ(written[1].Days, 9999);
}

TEST_F(ConfigTest, FailedWriteKeepsTheOldFile) {
  writeFile(configPath, kFreshFile);
  fs::create_directory(tempConfigPath());  // the temporary file cannot be created
  st.Days = 5;
  // writeConfig reports the failure to its caller; saveStateSync then meets the same obstacle, and
  // both have to leave the old bytes.
  EXPECT_FALSE(writeConfig(st));
  saveStateSync();
  EXPECT_EQ(readFile(configPath), kFreshFile);
}

// A write cut short, as on a full disk, and a rename refused: the old file stays and the
// temporary file of this process is gone.
TEST_F(ConfigTest, AFailedWriteLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    bool fullDisk;     // the file-size limit stands in for a disk that fills during the write
    bool folderInWay;  // a folder with something in it stands where the file is renamed to
  } cases[] = {{"full disk", true, false}, {"rename refused", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both rows start from an empty data folder, so nothing from the row before stands in the way.
    fs::remove_all(dir / kCoreDataFolder);
    initConfig();
    loadState();  // no file: nothing to keep, nothing held
    if (c.folderInWay) {
      // Renaming a file onto a folder fails, so this row gets past writing the temporary file and
      // breaks at the last step.
      fs::create_directories(fs::path(configPath) / "inside");
    } else {
      writeFile(configPath, kFreshFile);
    }
    st = defaultState();
    st.Days = 5;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    if (c.fullDisk) {
      rlimit small = before;
      // 64 bytes is far less than one encoded record, so the write starts and then stops partway.
      small.rlim_cur = 64;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const Status written = writeConfig(st);
    // The limit covers the whole process, so it goes back to its old value before the checks,
    // whose own output could otherwise hit it.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(tempConfigPath()));
    // In the other row a folder stands at configPath, so there is no old text to compare.
    if (c.fullDisk) {
      EXPECT_EQ(readFile(configPath), kFreshFile);
    }
  }
}

TEST_F(ConfigTest, AFileThatWasNotLoadedIsKeptOnceBeforeTheFirstSave) {
  struct Case {
    std::string bytes;
    bool kept;
  } cases[] = {
      {R"({"days":"3","theme":4})", true},  // a hand edit with one wrong type
      {"{\"days\":3", true},
      {"", true},
      {R"({"days":3})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    fs::remove_all(dir / kCoreDataFolder);
    initConfig();
    loadFrom(c.bytes);
    // Set after loading and before the first save, so the time in the kept file's name is that of
    // the save.
    now = test::localMs(2026, 3, 4, 5, 6, 7);
    st.Days = 8;
    ASSERT_TRUE(writeConfig(st));
    st.Days = 9;
    // With the clock unmoved, a second copy would take the same name and replace the original
    // bytes with the record of Days 8, which the comparison below would notice.
    ASSERT_TRUE(writeConfig(st));
    const fs::path keptPath = configPath + ".unreadable-20260304-050607";
    EXPECT_EQ(fs::exists(keptPath), c.kept);
    if (c.kept) {
      EXPECT_EQ(readFile(keptPath), c.bytes);
    }
    // Counts what the data folder holds: the configuration file, plus the kept copy where there is
    // one. A leftover temporary file would raise the number.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / kCoreDataFolder), fs::directory_iterator{}), c.kept ? 2 : 1);
    EXPECT_EQ(decodeState(readFile(configPath))->st.Days, 9);
  }
}

TEST_F(ConfigTest, AFailedSaveIsRetriedUntilItWorks) {
  writeFile(configPath, kFreshFile);
  loadState();
  const fs::path blocker = tempConfigPath();
  fs::create_directory(blocker);  // the temporary file cannot be created
  startSaveWorker();
  st.Days = 5;
  saveState();
  // Polls for about a second at most (50 times 20 ms), because the failure happens on the worker's
  // thread.
  for (int i = 0; i < 50 && !savesFailing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(savesFailing());
  st.Days = 6;  // the newest record is the one kept for the retries
  saveState();
  // Leaves the worker time to act on the second save while the path is still blocked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readFile(configPath), kFreshFile);
  fs::remove(blocker);
  // No further saveState follows, so success has to come from the worker's own retry. Two
  // intervals leave room for a retry that was just missed.
  const auto giveUp = std::chrono::steady_clock::now() + kSaveRetryInterval * 2;
  while (savesFailing() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(savesFailing());
  EXPECT_EQ(decodeState(readFile(configPath))->st.Days, 6);
  stopSaveWorker();
}

TEST_F(ConfigTest, TwoProcessesSavingTogetherAlwaysLeaveAWholeRecord) {
  // Records of different lengths, so that bytes of one inside the other cannot pass for either.
  State a = defaultState(), b = defaultState();
  a.VersionOverride = internText(std::string(30000, 'a'));
  b.VersionOverride = internText(std::string(20000, 'b'));
  const std::string wholeA = encodeState(a), wholeB = encodeState(b);
  // A whole record is in place before the writers start, so the first read does not meet a missing
  // file.
  ASSERT_TRUE(writeConfig(a));
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      // The child has no way out of this loop but the kill below, so the checks run in the parent
      // alone.
      for (;;) (void)writeConfig(w ? b : a);
    }
  }
  int reads = 0, torn = 0;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2); std::chrono::steady_clock::now() < end;
       ++reads) {
    const std::string bytes = readFile(configPath);
    // Compares with both full records, so a mix, a shortened file and a missing file all count as
    // torn.
    torn += bytes != wholeA && bytes != wholeB;
  }
  for (const pid_t w : writers) {
    kill(w, SIGKILL);
    // Waits until the killed child is really gone, so it cannot write into the folder while
    // TearDown removes it.
    waitpid(w, nullptr, 0);
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST_F(ConfigTest, InterruptedWritesNeverTruncateTheFile) {
  // Large records make each write take long enough to be cut in the middle.
  State a, b;
  const std::string bigA(300000, 'a'), bigB(200000, 'b');
  a.VersionOverride = internText(bigA);
  a.Days = 1;
  b.VersionOverride = internText(bigB);
  b.Days = 2;
  st = a;
  // A valid file has to exist first, as a child may be killed before it finishes its first save.
  saveStateSync();
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        // Days and text change together, so a file with the Days of one record and the text of the
        // other would be caught.
        st = i % 2 ? a : b;
        saveStateSync();
      }
    }
    // The delay grows from 1 ms to 29.5 ms over the 20 rounds, so the kill lands at different
    // points of a save.
    usleep(1000 + 1500 * round);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const auto d = decodeState(readFile(configPath));
    ASSERT_TRUE(d) << "round " << round;
    EXPECT_TRUE((d->st.Days == 1 && d->versionOverride == bigA) || (d->st.Days == 2 && d->versionOverride == bigB));
  }
}

}  // namespace
}  // namespace qv
