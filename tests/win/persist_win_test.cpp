// The Windows side of countdown.json and the host's addon1400.json: a UTF-8 APPDATA with non-ASCII
// characters, a save that replaces an existing file, and files another program holds open without
// sharing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/persist/codec.h"
#include "core/persist/config.h"
#include "common/files.h"
#include "contract/names.h"
#include "host/config/addon_config.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class PersistWin : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(_wputenv_s(L"APPDATA", dir.c_str()), 0);
    initConfig();
  }
  void TearDown() override { fs::remove_all(dir); }

  // The copies kept of files that were not loaded.
  std::vector<fs::path> keptFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir / kCoreDataFolder))
      if (e.path().filename().wstring().starts_with(L"countdown.json.unreadable-")) out.push_back(e.path());
    return out;
  }

  const fs::path dir = fs::temp_directory_path() / L"qv_\u5012\u8ba1\u65f6";
};

// Holds countdown.json open without sharing, as a backup or scanning tool does, until `release`
// is set; `opened` is ready once the file is held.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    std::promise<bool> opened;
    held_ = opened.get_future();
    thread_ = std::thread([this, path, opened = std::move(opened)]() mutable {
      HANDLE h = CreateFileW(pathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      opened.set_value(h != INVALID_HANDLE_VALUE);
      WaitForSingleObject(release_, INFINITE);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    });
  }
  ~Holder() {
    release();
    thread_.join();
    CloseHandle(release_);
  }
  bool held() { return held_.get(); }
  void releaseAfter(DWORD ms) {
    Sleep(ms);
    release();
  }
  void release() { SetEvent(release_); }

 private:
  HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::future<bool> held_;
  std::thread thread_;
};

std::string fileText(const fs::path& p) { return readFile(p).value_or("<missing>"); }

TEST_F(PersistWin, SaveReplacesTheFileUnderAUnicodeFolder) {
  EXPECT_EQ(pathOf(configPath), dir / kCoreDataFolder / kCoreConfigFile);
  st = defaultState();
  st.Days = 1;
  ASSERT_TRUE(writeConfig(st));
  st.Days = 2;
  ASSERT_TRUE(writeConfig(st));  // over the existing file
  loadState();
  EXPECT_EQ(st.Days, 2);
  EXPECT_FALSE(std::filesystem::exists(pathOf(configPath + ".tmp")));
  EXPECT_FALSE(std::filesystem::exists(pathOf(tempConfigPath())));
}

TEST_F(PersistWin, AFileHeldOpenForAMomentAtStartIsStillLoaded) {
  ASSERT_TRUE(writeFile(pathOf(configPath), R"({"mode":"day","days":3,"theme":4})"));
  Holder holder(configPath);
  ASSERT_TRUE(holder.held());
  std::thread releaser([&] { holder.releaseAfter(800); });
  loadState();
  releaser.join();
  EXPECT_EQ(st.Days, 3);
  EXPECT_EQ(st.Theme, 4);
}

// Held past the wait at start: not damaged. Nothing is saved over it while it is held, nothing is
// kept aside, and once it is let go the next read takes its countdown.
TEST_F(PersistWin, AFileHeldPastStartIsNeverReplacedAndIsTakenOnceLetGo) {
  const std::string original = R"({"mode":"day","days":3,"theme":4})";
  ASSERT_TRUE(writeFile(pathOf(configPath), original));
  Holder holder(configPath);
  ASSERT_TRUE(holder.held());
  loadState();
  EXPECT_TRUE(configHeld);
  EXPECT_EQ(st.Days, 0);  // the defaults, in memory only
  st.Days = 8;
  saveState();
  EXPECT_FALSE(saveQueue.takeWithin(std::chrono::milliseconds(0))) << "a record offered for saving while held";
  EXPECT_FALSE(writeConfig(st));
  EXPECT_FALSE(rereadHeldConfig());
  holder.release();
  bool read = false;
  for (int i = 0; i < 250 && !(read = rereadHeldConfig()); ++i) Sleep(20);
  ASSERT_TRUE(read) << "the file was not read after it was let go";
  EXPECT_FALSE(configHeld);
  EXPECT_EQ(st.Days, 3);
  EXPECT_EQ(st.Theme, 4);
  EXPECT_EQ(dayDraft, 3);
  EXPECT_EQ(fileText(pathOf(configPath)), original);
  ASSERT_TRUE(writeConfig(st));  // read now: saves go through again
  EXPECT_TRUE(keptFiles().empty());
  EXPECT_EQ(decodeState(fileText(pathOf(configPath)))->st.Days, 3);
}

TEST_F(PersistWin, ABomFileLoadsAndAWrongTypedFileIsKeptBeforeItIsReplaced) {
  const struct {
    std::string bytes;
    int64_t days;
    bool kept;
  } cases[] = {
      {"\xEF\xBB\xBF{\r\n  \"mode\": \"day\",\r\n  \"days\": 3\r\n}\r\n", 3, false},
      {R"({"mode":"day","days":"3","theme":4})", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    fs::remove_all(dir / kCoreDataFolder);
    initConfig();
    ASSERT_TRUE(writeFile(pathOf(configPath), c.bytes));
    loadState();
    EXPECT_EQ(st.Days, c.days);
    ASSERT_TRUE(writeConfig(st));
    ASSERT_TRUE(writeConfig(st));  // at most one copy per start
    const auto kept = keptFiles();
    ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(fileText(kept[0]), c.bytes);
    }
  }
}

// The host's settings file held while the host starts is neither missing nor damaged: the defaults
// stand in without a write, a save while it is held writes nothing and keeps nothing aside, and
// once it is let go the user's change since goes over the file's settings, which stay.
TEST_F(PersistWin, AHeldSettingsFileIsNeverWrittenOverAndIsTakenOnceLetGo) {
  using namespace host;
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", dir.c_str()), 0);
  const fs::path file = addonConfigPath();
  fs::create_directories(file.parent_path());
  const std::string original =
      "{\n  \"compact_x\": 300,\n  \"compact_y\": 40,\n  \"has_pos\": true,\n  \"widget_locked\": true\n}";
  ASSERT_TRUE(writeFile(file, original));
  Holder holder(utf8Of(file));
  ASSERT_TRUE(holder.held());
  AddonFile stored;
  AddonConfig cfg = loadAddonConfig(stored, std::chrono::milliseconds(300));
  EXPECT_TRUE(stored.held);
  EXPECT_EQ(cfg, AddonConfig{});
  cfg.LastDeadline = 1'800'000'000'000;  // a deadline started meanwhile
  const Status refused = saveAddonConfig(cfg, stored);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find(kAddonHeldText), std::string::npos) << refused.error().message();
  holder.release();
  Status saved = refused;
  for (int i = 0; i < 250 && !(saved = saveAddonConfig(cfg, stored)); ++i) Sleep(20);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_FALSE(stored.held);
  const AddonConfig want{.CompactX = 300, .CompactY = 40, .HasPos = true, .LastDeadline = 1'800'000'000'000, .Locked = true};
  EXPECT_EQ(cfg, want);
  AddonFile again;
  EXPECT_EQ(loadAddonConfig(again), want);
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".unreadable-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace qv
