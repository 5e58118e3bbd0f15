#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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

TEST_F(AddonConfigTest, FailedSaveLeavesThePreviousFile) {
  saveAddonConfig({1, 2, true, 0});
  const std::string before = readFile(folder / "addon1400.json");
  // A folder in the side file's place makes the write fail.
  fs::create_directories(folder / "addon1400.json.tmp");
  saveAddonConfig({9, 9, false, 77});
  EXPECT_EQ(readFile(folder / "addon1400.json"), before);
}

}  // namespace
}  // namespace qv::host
