#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "contract/names.h"
#include "host/config/addon_config.h"

namespace qv::host {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Sets an environment variable for one test and puts the previous value back.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A private LOCALAPPDATA for each test.
class AddonConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qv_addon_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    setenv("LOCALAPPDATA", root.c_str(), 1);
    folder = root / kHostDataFolder;
  }
  void TearDown() override { fs::remove_all(root); }

  // A load and a save of a host that starts and stores as the controller does.
  AddonConfig loadAddonConfig() { return qv::host::loadAddonConfig(file); }
  Status saveAddonConfig(AddonConfig cfg) { return qv::host::saveAddonConfig(cfg, file); }

  AddonFile file;
  EnvGuard localAppData{"LOCALAPPDATA"};
  EnvGuard tmpDir{"TMPDIR"};
  fs::path root, folder;
};

TEST_F(AddonConfigTest, PathIsUnderTheHostFolder) {
  EXPECT_EQ(addonConfigPath(), folder / "addon1400.json");
}

TEST_F(AddonConfigTest, SaveWritesTheExactTextAndLoadsItBack) {
  const struct {
    AddonConfig cfg;
    const char* text;
  } cases[] = {
      {{-1280, 40, true, 1767225600000}, "{\n  \"compact_x\": -1280,\n  \"compact_y\": 40,\n  \"has_pos\": true,\n"
                                         "  \"last_deadline\": 1767225600000\n}"},
      {{0, 0, false, 0}, "{\n  \"compact_x\": 0,\n  \"compact_y\": 0,\n  \"has_pos\": false\n}"},
      {{300, -2, true, -5}, "{\n  \"compact_x\": 300,\n  \"compact_y\": -2,\n  \"has_pos\": true,\n"
                            "  \"last_deadline\": -5\n}"},
  };
  for (const auto& c : cases) {
    saveAddonConfig(c.cfg);
    EXPECT_EQ(readFile(folder / "addon1400.json"), c.text);
    EXPECT_FALSE(fs::exists(folder / "addon1400.json.tmp"));
    EXPECT_EQ(loadAddonConfig(), c.cfg);
  }
}

TEST_F(AddonConfigTest, MenuChoicesAreStoredOnlyWhenChanged) {
  const std::string today = "{\n  \"compact_x\": 3,\n  \"compact_y\": 4,\n  \"has_pos\": true\n}";
  const struct {
    bool translucent, locked, sound;
    std::string text;
  } cases[] = {
      {false, false, true, today},
      {true, false, true, today.substr(0, today.size() - 2) + ",\n  \"widget_translucent\": true\n}"},
      {false, true, false,
       today.substr(0, today.size() - 2) + ",\n  \"widget_locked\": true,\n  \"finish_sound\": false\n}"},
  };
  for (const auto& c : cases) {
    AddonConfig cfg{3, 4, true, 0};
    cfg.Translucent = c.translucent;
    cfg.Locked = c.locked;
    cfg.FinishSound = c.sound;
    saveAddonConfig(cfg);
    EXPECT_EQ(readFile(folder / "addon1400.json"), c.text);
    EXPECT_EQ(loadAddonConfig(), cfg);
  }
  // A file of today's keys only loads with the choices' defaults.
  writeFile(folder / "addon1400.json", today);
  const AddonConfig loaded = loadAddonConfig();
  EXPECT_FALSE(loaded.Translucent);
  EXPECT_FALSE(loaded.Locked);
  EXPECT_TRUE(loaded.FinishSound);
}

TEST_F(AddonConfigTest, UnknownMembersAreKeptInTheirOrder) {
  fs::create_directories(folder);
  writeFile(folder / "addon1400.json",
            "{\"zeta\": [1, 2], \"compact_x\": 1, \"alpha\": {\"a\": \"x\"}, \"widget_locked\": true}");
  AddonConfig cfg = loadAddonConfig();
  EXPECT_TRUE(cfg.Locked);
  cfg.Locked = false;
  saveAddonConfig(cfg);
  EXPECT_EQ(readFile(folder / "addon1400.json"),
            "{\n  \"compact_x\": 1,\n  \"compact_y\": 0,\n  \"has_pos\": false,\n  \"zeta\": [1,2],\n"
            "  \"alpha\": {\"a\":\"x\"}\n}");
  EXPECT_EQ(loadAddonConfig(), cfg);
}

TEST_F(AddonConfigTest, LoadTakesWhatDecodes) {
  const struct {
    const char* text;
    AddonConfig want;
  } cases[] = {
      {"{\"compact_x\": 12, \"compact_y\": -7, \"has_pos\": true}", {12, -7, true, 0}},
      {"{\"compact_x\": 5, \"compact_y\": \"a\", \"has_pos\": true, \"last_deadline\": 1.5}", {5, 0, true, 0}},
      {"{\"compact_x\": 2147483648, \"compact_y\": 9, \"last_deadline\": 9007199254740993}",
       {0, 9, false, 9007199254740993}},
      {"{\"compact_x\": 12,", {}},
      {"[1, 2]", {}},
      {"", {}},
  };
  fs::create_directories(folder);
  for (const auto& c : cases) {
    writeFile(folder / "addon1400.json", c.text);
    EXPECT_EQ(loadAddonConfig(), c.want) << c.text;
  }
}

TEST_F(AddonConfigTest, NothingStoredGivesZeroAndWritesNothing) {
  EXPECT_EQ(loadAddonConfig(), AddonConfig{});
  EXPECT_FALSE(fs::exists(folder / "addon1400.json"));
}

TEST_F(AddonConfigTest, LegacyFileIsMigratedOnlyWhenItDecodesCleanly) {
  const struct {
    const char* legacy;
    AddonConfig want;
    const char* written;  // nullptr: no new file
  } cases[] = {
      {"{\"has_pos\":true,\"compact_x\":7,\"compact_y\":8,\"last_deadline\":0}", {7, 8, true, 0},
       "{\n  \"compact_x\": 7,\n  \"compact_y\": 8,\n  \"has_pos\": true\n}"},
      {"{\"compact_x\": 1, \"last_deadline\": 42}", {1, 0, false, 42},
       "{\n  \"compact_x\": 1,\n  \"compact_y\": 0,\n  \"has_pos\": false,\n  \"last_deadline\": 42\n}"},
      {"not json", {}, nullptr},
      {"{\"compact_x\": 3, \"has_pos\": \"yes\"}", {3, 0, false, 0}, nullptr},
  };
  fs::create_directories(folder);
  for (const auto& c : cases) {
    fs::remove(folder / "addon1400.json");
    writeFile(folder / "addon1300.json", c.legacy);
    EXPECT_EQ(loadAddonConfig(), c.want) << c.legacy;
    if (c.written) {
      EXPECT_EQ(readFile(folder / "addon1400.json"), c.written) << c.legacy;
    } else {
      EXPECT_FALSE(fs::exists(folder / "addon1400.json")) << c.legacy;
    }
  }
}

TEST_F(AddonConfigTest, MalformedCurrentFileDoesNotFallBackToLegacy) {
  fs::create_directories(folder);
  writeFile(folder / "addon1400.json", "{broken");
  writeFile(folder / "addon1300.json", "{\"compact_x\": 9}");
  EXPECT_EQ(loadAddonConfig(), AddonConfig{});
  EXPECT_EQ(readFile(folder / "addon1400.json"), "{broken");
}

TEST_F(AddonConfigTest, WithoutLocalAppDataTheTemporaryFolderIsUsed) {
  const fs::path tmp = root / "tmp";
  fs::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  for (const bool unset : {true, false}) {
    if (unset) unsetenv("LOCALAPPDATA");
    else setenv("LOCALAPPDATA", "", 1);
    EXPECT_EQ(addonConfigPath(), tmp / kHostDataFolder / "addon1400.json");
  }
  saveAddonConfig({4, 5, true, 0});
  EXPECT_TRUE(fs::exists(tmp / kHostDataFolder / "addon1400.json"));
  EXPECT_EQ(loadAddonConfig(), (AddonConfig{4, 5, true, 0}));
}

// The copies of unreadable files in the folder, by name.
std::vector<fs::path> keptCopies(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("addon1400.json.unreadable-")) out.push_back(e.path());
  return out;
}

TEST_F(AddonConfigTest, AMemberNestedTooDeepIsDroppedAndTheFileKeptAside) {
  const auto nested = [](int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); };
  // The top-level object is one level: a member may hold kMaxAddonNesting - 1 more.
  const std::string deepest = nested(kMaxAddonNesting - 1);
  const struct {
    int levels;
    bool kept;
  } cases[] = {{kMaxAddonNesting - 1, true}, {kMaxAddonNesting, false}, {30'000, false}};
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    for (const fs::path& copy : keptCopies(folder)) fs::remove(copy);
    const std::string text = "{\"compact_x\": 5, \"deep\": " + nested(c.levels) +
                             ", \"widget_locked\": true, \"other\": 1}";
    writeFile(folder / "addon1400.json", text);
    AddonConfig cfg = loadAddonConfig();
    EXPECT_EQ(cfg.CompactX, 5);
    EXPECT_TRUE(cfg.Locked);
    cfg.Translucent = true;
    ASSERT_TRUE(saveAddonConfig(cfg));
    const std::string saved = readFile(folder / "addon1400.json");
    EXPECT_EQ(saved.find("\"deep\"") != std::string::npos, c.kept) << saved;
    EXPECT_NE(saved.find("\"other\": 1"), std::string::npos) << saved;
    EXPECT_EQ(loadAddonConfig(), cfg);
    const std::vector<fs::path> copies = keptCopies(folder);
    ASSERT_EQ(copies.size(), c.kept ? 0u : 1u);
    if (!c.kept) {
      EXPECT_EQ(readFile(copies[0]), text);
    }
  }
}

TEST_F(AddonConfigTest, InvalidTextKeepsTheKnownSettingsAndTheFileAside) {
  const std::string known = "\"compact_x\": 7, \"compact_y\": 8, \"has_pos\": true, \"widget_locked\": true";
  const struct {
    std::string text;
    AddonConfig want;
    const char* unknownWritten;  // nullptr: no unknown member is written
  } cases[] = {
      {"{" + known + ", \"note\": \"a\\ud800b\"}", {7, 8, true, 0}, "\"note\": \"a\xEF\xBF\xBD" "b\""},
      {"{\"note\": \"\\udc00\\ud83d\\ude00\", " + known + "}", {7, 8, true, 0},
       "\"note\": \"\xEF\xBF\xBD\xF0\x9F\x98\x80\""},
      {"{" + known + ", \"note\": \"a\xFF\xC0\xAF\"}", {7, 8, true, 0},
       "\"note\": \"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"{" + known + ", \"note\": ", {}, nullptr},
      {"", {}, nullptr},
  };
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const fs::path& copy : keptCopies(folder)) fs::remove(copy);
    writeFile(folder / "addon1400.json", c.text);
    AddonConfig want = c.want;
    want.Locked = c.unknownWritten != nullptr;
    const AddonConfig cfg = loadAddonConfig();
    EXPECT_EQ(cfg, want);
    ASSERT_TRUE(saveAddonConfig(cfg));
    const std::vector<fs::path> copies = keptCopies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), c.text);
    // Named for the local time of the save: YYYYMMDD-HHMMSS.
    const std::string stamp = copies[0].filename().string().substr(std::string("addon1400.json.unreadable-").size());
    EXPECT_EQ(stamp.size(), 15u);
    EXPECT_EQ(stamp[8], '-');
    const std::string saved = readFile(folder / "addon1400.json");
    if (c.unknownWritten) {
      EXPECT_NE(saved.find(c.unknownWritten), std::string::npos) << saved;
    }
    EXPECT_EQ(loadAddonConfig(), want);
    // Read whole now: the next save keeps nothing more.
    ASSERT_TRUE(saveAddonConfig(cfg));
    EXPECT_EQ(keptCopies(folder).size(), 1u);
  }
}

// File access of an ordinary user on this thread: the superuser reads files whatever their
// permissions say, so it takes another user's file-system id (and with it, loses that power).
class OrdinaryFileAccess {
 public:
  OrdinaryFileAccess() : was_(setfsuid(geteuid() == 0 ? kNobody : geteuid())) {}
  ~OrdinaryFileAccess() { setfsuid(was_); }
  OrdinaryFileAccess(const OrdinaryFileAccess&) = delete;
  OrdinaryFileAccess& operator=(const OrdinaryFileAccess&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  uid_t was_;
};

// A settings file that is there but cannot be read (here: no permission to read it) is moved
// aside as it is before a save replaces it.
TEST_F(AddonConfigTest, AFileThatCannotBeReadIsKeptAsideBeforeASaveReplacesIt) {
  const std::string text = "{\"compact_x\": 5, \"note\": 1}";
  fs::create_directories(folder);
  writeFile(folder / "addon1400.json", text);
  fs::permissions(folder / "addon1400.json", fs::perms::none);
  fs::permissions(folder, fs::perms::all);
  {
    OrdinaryFileAccess ordinary;
    ASSERT_FALSE(std::ifstream(folder / "addon1400.json").is_open()) << "the file can still be read";
    ASSERT_TRUE(saveAddonConfig({1, 2, true, 0}));
  }
  const std::vector<fs::path> copies = keptCopies(folder);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0]), text);
  EXPECT_EQ(loadAddonConfig(), (AddonConfig{1, 2, true, 0}));
}

// Members this version knows but of the wrong kind are dropped, and so the file is kept aside
// first, as one that could not be read whole.
TEST_F(AddonConfigTest, AMemberOfTheWrongKindIsKeptAsideBeforeASaveDropsIt) {
  const std::string text = R"({"compact_x": "left", "widget_locked": true, "finish_sound": 0})";
  fs::create_directories(folder);
  writeFile(folder / "addon1400.json", text);
  AddonConfig cfg = loadAddonConfig();
  EXPECT_EQ(cfg, (AddonConfig{.Locked = true}));
  ASSERT_TRUE(saveAddonConfig(cfg));
  const std::vector<fs::path> copies = keptCopies(folder);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0]), text);
  ASSERT_TRUE(saveAddonConfig(cfg));
  EXPECT_EQ(keptCopies(folder).size(), 1u) << "read whole now";
}

// A file far larger than any the host writes is not parsed (that would hold the interface
// thread): its settings read as the defaults, and a save moves it aside as it is.
TEST_F(AddonConfigTest, AFileFarLargerThanAnyTheHostWritesIsNotReadAndKeptAside) {
  // The smaller one is written again with its unknown member, which must still be read after.
  for (const uintmax_t size : {kMaxAddonFileBytes / 2, kMaxAddonFileBytes + 1}) {
    SCOPED_TRACE(size);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string text = R"({"compact_x": 5, "pad": ")";
    text += std::string(size_t(size) - text.size() - 2, 'x') + "\"}";
    ASSERT_EQ(text.size(), size);
    writeFile(folder / "addon1400.json", text);
    const bool read = size <= kMaxAddonFileBytes;
    EXPECT_EQ(loadAddonConfig().CompactX, read ? 5 : 0);
    ASSERT_TRUE(saveAddonConfig({1, 2, true, 0}));
    EXPECT_EQ(keptCopies(folder).size(), read ? 0u : 1u);
    EXPECT_EQ(loadAddonConfig(), (AddonConfig{1, 2, true, 0}));
  }
}

// A file read only after the start (another program held it) keeps what the user has not
// changed since; what the user changed goes over it, the widget's place as one setting.
TEST(AddonOverlay, TheUsersChangesGoOverAFileReadLater) {
  const AddonConfig base;  // the defaults the host used while the file was held
  const AddonConfig stored{.CompactX = 300, .CompactY = 40, .HasPos = true, .LastDeadline = 7, .Locked = true};
  const struct {
    const char* name;
    AddonConfig live;
    AddonConfig want;
  } cases[] = {
      {"nothing changed", base, stored},
      {"a deadline started", AddonConfig{.LastDeadline = 99}, AddonConfig{300, 40, true, 99, false, true, true}},
      {"the widget moved", AddonConfig{.CompactX = 5, .HasPos = true}, AddonConfig{5, 0, true, 7, false, true, true}},
      {"translucent and silent", AddonConfig{.Translucent = true, .FinishSound = false},
       AddonConfig{300, 40, true, 7, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(overlayChanges(base, c.live, stored), c.want);
  }
}

TEST_F(AddonConfigTest, ASaveThatFailsSaysWhereAndWhyAndLeavesNoSideFile) {
  // A folder in the file's place: the side file is written, the rename fails.
  fs::create_directories(folder / "addon1400.json");
  const Status saved = saveAddonConfig({1, 2, true, 0});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message().rfind("无法保存设置：" + (folder / "addon1400.json").string() + "\n原因：", 0), 0u)
      << saved.error().message();
  EXPECT_FALSE(fs::exists(folder / "addon1400.json.tmp"));
  EXPECT_TRUE(keptCopies(folder).empty());
}

TEST_F(AddonConfigTest, FailedSaveLeavesThePreviousFile) {
  saveAddonConfig({1, 2, true, 0});
  const std::string before = readFile(folder / "addon1400.json");
  // A folder in the side file's place makes the write fail.
  fs::create_directories(folder / "addon1400.json.tmp");
  EXPECT_FALSE(saveAddonConfig({9, 9, false, 77}));
  EXPECT_EQ(readFile(folder / "addon1400.json"), before);
}

}  // namespace
}  // namespace qv::host
