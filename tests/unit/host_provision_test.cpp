// The host's installation of the core, its edits of the core's configuration and its start-up
// report, on real files in a scratch folder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "common/clock.h"
#include "common/files.h"
#include "common/local_time.h"
#include "contract/names.h"
#include "core/model/text_store.h"
#include "core/persist/codec.h"
#include "core/persist/config.h"
#include "host/provision/config_repair.h"
#include "host/provision/install.h"
#include "host/provision/paths.h"
#include "host/provision/start.h"
#include "host/provision/startup_log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Compresses the bytes in one deflate call. Adding 16 to MAX_WBITS makes zlib write a gzip header
// and trailer instead of its own. The buffer is sized from deflateBound plus spare room, because a
// single Z_FINISH call returns Z_STREAM_END only when the whole output fits; total_out then cuts
// the string to the bytes really written.
std::string gzipOf(std::string_view bytes) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&zs, uLong(bytes.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = uInt(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Scratch APPDATA and LOCALAPPDATA folders for one test.
class ScratchFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name make the folder distinct, so test processes running side by
    // side do not share files. remove_all clears what an aborted run with the same id may have
    // left.
    root_ = fs::temp_directory_path() / ("qv-host-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "roaming");
    fs::create_directories(root_ / "local");
    // The code under test finds its folders through these two variables, so they have to be set
    // before any path is computed. Otherwise a test would work on the real user folders.
    setenv("APPDATA", (root_ / "roaming").c_str(), 1);
    setenv("LOCALAPPDATA", (root_ / "local").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("APPDATA");
    unsetenv("LOCALAPPDATA");
    fs::remove_all(root_);
  }
  fs::path root_;
};

// A small stand-in core: two label runs in filler bytes, in a current and a previous version.
class Installation : public ScratchFolders {
 protected:
  // Both labels must be 7 characters long: replace swaps 7 bytes, so another length would change
  // the 4000-byte size and shift the second label away from offset 2900. The two offsets have to
  // match those in table_.
  static std::string coreWithLabel(std::string_view label) {
    std::string bytes(4000, 'x');
    bytes.replace(100, 7, label);
    bytes.replace(2900, 7, label);
    return bytes;
  }
  void SetUp() override {
    // The base class has to go first, because appDataDir() below reads the LOCALAPPDATA value it
    // sets.
    ScratchFolders::SetUp();
    current_ = coreWithLabel("v1.4.00");
    gzip_ = gzipOf(current_);
    core_ = EmbeddedCore{gzip_, int64_t(current_.size()), kDigest, kPreviousDigest, table_};
    dir_ = appDataDir();
    corePath_ = dir_ / kCoreFileName;
    sidePath_ = withSuffix(corePath_, ".sha256");
  }
  // The digest function counts its calls and knows only the current core's bytes.
  FileHasher hasher() {
    // No digest is computed here: bytes equal to current_ give kDigest and other readable bytes
    // give 64 zeros. hashes_ goes up even when the file cannot be read, so a test can assert that
    // the costly hashing was avoided altogether.
    return [this](const fs::path& p) -> Result<std::string> {
      ++hashes_;
      const auto bytes = readFile(p);
      if (!bytes) return fail("unreadable");
      return *bytes == current_ ? std::string(kDigest) : std::string(64, '0');
    };
  }
  void place(const fs::path& p, std::string_view bytes) {
    // A failed ASSERT in here ends this helper alone; the calling test is marked as failed but
    // goes on.
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(writeFile(p, bytes));
  }
  // A missing file yields a text that equals no core, so comparisons fail with a readable message
  // instead of needing a separate existence check.
  std::string installed() { return readFile(corePath_).value_or("<missing>"); }

  static constexpr std::string_view kDigest = "6a635a9f2f32f7897e2d607cee7929e97c01d4cedb8f168f9649f935752a0b21";
  static constexpr std::string_view kPreviousDigest = "1111111111111111111111111111111111111111111111111111111111111111";
  // Each row holds an offset, the label expected there and the label that replaces it. Applied to
  // coreWithLabel("v1.3.00"), the two rows give exactly the bytes of current_.
  const UpgradeRecord table_[2] = {{100, "v1.3.00", "v1.4.00"}, {2900, "v1.3.00", "v1.4.00"}};
  std::string current_, gzip_;
  EmbeddedCore core_;
  fs::path dir_, corePath_, sidePath_;
  int hashes_ = 0;
};

TEST_F(Installation, FirstStartWritesTheCoreAndItsDigestAndLeavesNoTemporaryFile) {
  const auto path = ensureCoreAndIcon(core_, hasher());
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(*path, corePath_);
  EXPECT_EQ(installed(), current_);
  EXPECT_EQ(readFile(sidePath_), std::string(kDigest));
  EXPECT_FALSE(fs::exists(withSuffix(corePath_, ".new")));
  // The digest of the embedded core is already known, so a fresh installation writes it to the
  // side file without hashing what it wrote.
  EXPECT_EQ(hashes_, 0);
}

TEST_F(Installation, SideFileDecidesWhetherTheCoreIsTrusted) {
  // The core file here has the right size but other bytes, so a rewrite is visible.
  const std::string sameSizeOther(current_.size(), 'y');
  // side is what the digest file holds before the call, and rewritten says whether the core must
  // be replaced. An accepted side file keeps its own bytes, trailing blanks included; after a
  // rewrite it holds the bare digest.
  struct Case {
    const char* name;
    std::optional<std::string> side;
    bool rewritten;
  };
  const Case cases[] = {
      {"exact digest", std::string(kDigest), false},
      {"digest with trailing line end and blanks", std::string(kDigest) + " \r\n ", false},
      {"digest in upper case", [] {
         // The comparison is case-sensitive: the same digest in capitals counts as a mismatch and
         // costs a rewrite.
         std::string s(kDigest);
         for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
         return s;
       }(), true},
      {"previous build's digest, labels not found", std::string(kPreviousDigest), true},
      {"empty", std::string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    place(corePath_, sameSizeOther);
    if (c.side) place(sidePath_, *c.side);
    ASSERT_TRUE(ensureCoreFast(corePath_, core_, hasher()));
    EXPECT_EQ(installed(), c.rewritten ? current_ : sameSizeOther);
    EXPECT_EQ(readFile(sidePath_), c.rewritten ? std::string(kDigest) : *c.side);
  }
}

// Without a side file the core's own bytes decide. The first call hashes them, finds kDigest and
// writes the side file; the second call is satisfied by that file, so the count stays at 1. The
// unchanged write time shows that the core was not replaced by identical bytes.
TEST_F(Installation, MissingSideFileHashesTheCoreOnceAndKeepsIt) {
  place(corePath_, current_);
  const auto before = fs::last_write_time(corePath_);
  ASSERT_TRUE(ensureCoreFast(corePath_, core_, hasher()));
  EXPECT_EQ(hashes_, 1);
  EXPECT_EQ(readFile(sidePath_), std::string(kDigest));
  EXPECT_EQ(fs::last_write_time(corePath_), before);
  ASSERT_TRUE(ensureCoreFast(corePath_, core_, hasher()));
  EXPECT_EQ(hashes_, 1);
}

// The size is compared as well as the digest: 4005 bytes against the expected 4000 force a rewrite
// although the side file holds the right digest.
TEST_F(Installation, WrongSizeIsWrittenAfreshWhateverTheSideFileSays) {
  place(corePath_, current_ + "extra");
  place(sidePath_, kDigest);
  ASSERT_TRUE(ensureCoreFast(corePath_, core_, hasher()));
  EXPECT_EQ(installed(), current_);
}

// The old core and its digest file take the new name, then the labels at 100 and 2900 are
// replaced. The previous digest in the side file is what admits the file to patching, so no hash
// is needed, and the trailing line end in it does no harm.
TEST_F(Installation, PreviousBuildIsMigratedAndPatchedInPlace) {
  const fs::path previous = dir_ / kPreviousCoreFileName;
  place(previous, coreWithLabel("v1.3.00"));
  place(withSuffix(previous, ".sha256"), std::string(kPreviousDigest) + "\n");
  ASSERT_TRUE(ensureCoreAndIcon(core_, hasher()));
  EXPECT_FALSE(fs::exists(previous));
  EXPECT_EQ(installed(), current_);
  EXPECT_EQ(readFile(sidePath_), std::string(kDigest));
  EXPECT_FALSE(fs::exists(withSuffix(corePath_, ".new")));
  EXPECT_EQ(hashes_, 0);
}

// Migration happens only while no core stands under the current name; here one does, so the old
// file is neither moved nor deleted.
TEST_F(Installation, PreviousBuildBesideACurrentCoreIsLeftAlone) {
  const fs::path previous = dir_ / kPreviousCoreFileName;
  place(previous, coreWithLabel("v1.3.00"));
  place(corePath_, current_);
  place(sidePath_, kDigest);
  ASSERT_TRUE(ensureCoreAndIcon(core_, hasher()));
  EXPECT_EQ(readFile(previous), coreWithLabel("v1.3.00"));
}

// The first row of the table matches and the second does not. All labels must therefore be checked
// before any is written, or the file would be left half patched. After the refusal ensureCoreFast
// falls back to writing the embedded core in full.
TEST_F(Installation, UpgradeWritesNothingWhenOneLabelDiffers) {
  std::string odd = coreWithLabel("v1.3.00");
  odd.replace(2900, 7, "v1.2.99");
  place(corePath_, odd);
  place(sidePath_, kPreviousDigest);
  EXPECT_FALSE(tryUpgradePreviousCore(corePath_, sidePath_, core_));
  EXPECT_EQ(installed(), odd);
  ASSERT_TRUE(ensureCoreFast(corePath_, core_, hasher()));
  EXPECT_EQ(installed(), current_);
}

TEST_F(Installation, BrokenStreamsLeaveNoTemporaryFile) {
  std::string truncated = gzip_.substr(0, gzip_.size() / 2);
  std::string badChecksum = gzip_;
  badChecksum[badChecksum.size() - 6] ^= 0x5A;  // inside the CRC-32 of the trailer
  // This is a valid gzip stream with a correct checksum, one byte short at 3999. Only the
  // comparison with the size recorded in EmbeddedCore can reject it.
  const std::string shortCore = gzipOf(current_.substr(1));
  struct Case {
    const char* name;
    std::string gzip;
    std::string error;  // a prefix of the expected message
  };
  const Case cases[] = {
      {"not gzip", "plain bytes", "gzip: invalid header"},
      {"cut short", truncated, "gzip: "},
      {"wrong checksum", badChecksum, "gzip: "},
      {"other size", shortCore, "内嵌核心解压尺寸异常: 3999"},
  };
  // An existing core shows that a failed write leaves the destination as it was: the new bytes
  // must not reach it before the whole stream has been accepted.
  place(corePath_, "old core");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedCore broken = core_;
    broken.gzip = c.gzip;
    const Status s = writeEmbeddedCore(corePath_, broken);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().message().starts_with(c.error)) << s.error().message();
    EXPECT_FALSE(fs::exists(withSuffix(corePath_, ".new")));
    EXPECT_EQ(installed(), "old core");
  }
}

// ---- The start: a running core, the launch and its remedies ----

TEST(LaunchOutcome, AnEarlyExitIsReadAsTheUnsignedStatusItIs) {
  // The status is printed as an unsigned number: 0xC0000005 gives 3221225477, where a signed
  // 32-bit value would give -1073741819. Status 0 gets a text of its own, since an exit code of 0
  // would not read as a failure, and kCoreAlreadyRunningExit gets a kind of its own, which leads
  // to a different remedy.
  struct Case {
    uint32_t status;
    LaunchFailure kind;
    const char* message;
  };
  const Case cases[] = {
      {0, LaunchFailure::EndedEarly, "核心启动阶段退出: 核心进程在窗口建立前退出"},
      {3, LaunchFailure::EndedEarly, "核心启动阶段退出: exit code 3"},
      {0xC0000005, LaunchFailure::EndedEarly, "核心启动阶段退出: exit code 3221225477"},
      {kCoreAlreadyRunningExit, LaunchFailure::AnotherCoreRuns, "核心启动阶段退出: 另一个核心已在运行"},
  };
  for (const Case& c : cases) {
    const LaunchError e = endedBeforeWindow(c.status);
    EXPECT_EQ(e.kind, c.kind) << c.status;
    EXPECT_EQ(e.message(), c.message);
  }
}

// The platform's side played from a script: the core window met before the launch and after a
// lost launch, whether it answers, is this build and closes when asked, what each launch gives,
// and what ending a stuck core does.
class Start : public Installation {
 protected:
  using Launched = std::expected<void*, LaunchError>;
  // Made-up window handles: they are compared and named in the log but never dereferenced, so they
  // only have to differ from each other and from null.
  void* const kRunning = reinterpret_cast<void*>(0x10);
  void* const kLaunched = reinterpret_cast<void*>(0x20);
  void* const kWinner = reinterpret_cast<void*>(0x30);

  // Each case of a table starts as a fresh start that finds the marker held.
  void startAgainWithTheMarkerHeld() {
    log_.clear();
    logged_.clear();
    // The count has to go back to 0 as well: waitForCore uses it to tell a core met before the
    // launch from one met after it, and launch uses it as the index into launches_.
    launchCount_ = 0;
    markerHeld_ = true;
  }

  void SetUp() override {
    Installation::SetUp();
    // A countdown in full run is stored before each test, so that a repair which wrongly resets it
    // becomes visible. config_ keeps the exact bytes for the tests that expect no write at all.
    State running{};
    running.Days = 7;
    running.Started = running.Running = true;
    running.EndAt = 1'900'000'000'000;
    running.VersionOverride = TextRef::of("v0.9");
    config_ = encodeState(running);
    fs::create_directories(coreConfigPath().parent_path());
    ASSERT_TRUE(writeFile(coreConfigPath(), config_));
  }

  static Launched failed(LaunchError e) { return std::unexpected(std::move(e)); }
  static Launched failed(LaunchFailure kind, const char* message) { return failed(LaunchError(kind, Error(message))); }

  // Builds the calls from the fixture's fields. They capture this, so a test may change the script
  // between two starts, and what they do is collected in log_ in the order it happened.
  StartCalls calls() {
    StartCalls c;
    c.coreRunning = [this] { return markerHeld_; };
    c.waitForCore = [this] {
      log_.push_back("wait");
      // Before the first launch the window found is running_; after a launch it is winner_, the
      // core to which that launch lost.
      return launchCount_ == 0 ? running_ : winner_;
    };
    c.answers = [this](void* w) {
      log_.push_back("ask " + name(w));
      // With hung_ left null every real window answers; a test makes one window hang by naming it
      // here.
      return w != hung_;
    };
    c.runsThisBuild = [this](void* w) {
      log_.push_back("check " + name(w));
      return w == kRunning ? runningIsThisBuild_ : winnerIsThisBuild_;
    };
    c.closeCore = [this](void* w) -> Status {
      log_.push_back("close " + name(w));
      if (!closeError_.empty()) return fail(closeError_);
      return {};
    };
    c.endStuckCore = [this](void* w, const std::vector<fs::path>& installed) -> Result<StuckCoreOutcome> {
      log_.push_back("end " + name(w));
      // Both file names count as the host's own core, since a stuck core may still be running from
      // the file of the previous build.
      EXPECT_EQ(installed, (std::vector<fs::path>{corePath_, dir_ / kPreviousCoreFileName}));
      if (!stuckError_.empty()) return fail(stuckError_);
      // Once the scripted outcomes are used up, a stuck core is reported as ended. An empty script
      // thus means that it is ended at the first attempt.
      if (stuckOutcomes_.empty()) return StuckCoreOutcome{StuckCoreOutcome::Kind::Ended};
      const StuckCoreOutcome next = stuckOutcomes_.front();
      stuckOutcomes_.erase(stuckOutcomes_.begin());
      // Given its time, the starting core shows its window.
      if (next.kind == StuckCoreOutcome::Kind::Starting) running_ = startedWindow_;
      return next;
    };
    c.bringForward = [this](void* w) { log_.push_back("forward " + name(w)); };
    c.launch = [this](const fs::path& p) -> Launched {
      EXPECT_EQ(p, corePath_);
      log_.push_back("launch");
      // The last entry repeats for all further launches, so {busy} stands for a file that stays
      // busy. launches_ must not be empty, as size() - 1 would wrap around. launchCount_ still
      // counts every call, beyond the end of the list too.
      const size_t i = std::min(launchCount_++, launches_.size() - 1);
      return launches_[i];
    };
    c.repointAutostart = [this](const fs::path& from, const fs::path& to) {
      EXPECT_EQ(from, dir_ / kPreviousCoreFileName);
      EXPECT_EQ(to, corePath_);
      ++repoints_;
    };
    c.pause = [this](std::chrono::milliseconds d) {
      // Pauses between busy launches are only counted, to keep log_ short; any other pause is
      // logged with its length, because its place in the order matters.
      if (d != kBusyLaunchPause) log_.push_back("pause " + std::to_string(d.count()));
      else ++pauses_;
    };
    c.log = [this](std::string_view line) { logged_.emplace_back(line); };
    return c;
  }
  std::string name(void* w) const {
    return w == kRunning ? "running" : w == kWinner ? "winner" : w == nullptr ? "none" : "other";
  }
  Result<void*> start() { return startOrAttachCore(calls(), core_, hasher()); }
  // The running countdown is still in the file, and the file is the only one in its folder.
  void expectCountdownKept() const {
    const auto kept = decodeState(readFile(coreConfigPath()).value_or(""));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->st.Started && kept->st.Running);
    EXPECT_EQ(kept->st.EndAt, 1'900'000'000'000);
    EXPECT_EQ(kept->st.Days, 7);
    // A repair would leave a backup beside the configuration, so a count of 1 shows that none was
    // attempted, which the values alone could not tell.
    EXPECT_EQ(std::distance(fs::directory_iterator(coreConfigPath().parent_path()), fs::directory_iterator{}), 1);
  }

  bool markerHeld_ = false;
  void* running_ = nullptr;
  void* hung_ = nullptr;
  bool runningIsThisBuild_ = true, winnerIsThisBuild_ = true;
  std::string closeError_, stuckError_;
  std::vector<StuckCoreOutcome> stuckOutcomes_;  // in turn; then a stuck core is ended
  void* startedWindow_ = nullptr;                 // what a starting core shows once given its time
  std::vector<Launched> launches_{Launched(kLaunched)};
  void* winner_ = nullptr;
  size_t launchCount_ = 0;
  int pauses_ = 0, repoints_ = 0;
  std::vector<std::string> log_, logged_;
  std::string config_;
};

TEST_F(Start, ARunningCoreOfThisBuildIsUsedAndNothingIsWritten) {
  markerHeld_ = true;
  running_ = kRunning;
  const auto r = start();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, kRunning);
  EXPECT_EQ(log_, (std::vector<std::string>{"wait", "ask running", "check running", "forward running"}));
  // SetUp computes dir_ without creating it. Its absence shows that attaching to a running core
  // skips the installation step entirely.
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_EQ(readFile(coreConfigPath()), config_);
}

TEST_F(Start, ARunningCoreOfAnotherBuildIsClosedAndTheCarriedCoreStartedInItsPlace) {
  markerHeld_ = true;
  running_ = kRunning;
  runningIsThisBuild_ = false;
  const auto r = start();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, kLaunched);
  // The old core has to be closed before the launch, since two cores exclude each other. The new
  // window is not brought forward separately: no forward entry follows the launch.
  EXPECT_EQ(log_, (std::vector<std::string>{"wait", "ask running", "check running", "close running", "launch"}));
  EXPECT_TRUE(installed() == current_);
}

TEST_F(Start, ACoreOfAnotherBuildThatCannotBeClosedIsReportedAndGetsNothing) {
  markerHeld_ = true;
  running_ = kRunning;
  runningIsThisBuild_ = false;
  closeError_ = "正在运行的倒计时没有响应，无法关闭";
  const auto r = start();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), closeError_);
  EXPECT_EQ(log_, (std::vector<std::string>{"wait", "ask running", "check running", "close running"}));
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_EQ(readFile(coreConfigPath()), config_);
}

// A core that holds the marker but shows no window, or whose window does not answer, would
// block every later start: it is ended (only the installed core's, which the call checks) and
// the carried core started, and the log says so.
TEST_F(Start, AStuckCoreIsEndedAndAFreshOneStarted) {
  struct Case {
    const char* name;
    void* running;
    void* hung;
    std::vector<std::string> log;
  };
  // Without a window there is nothing to ask, so the core is ended straight away with a null
  // handle; a window that exists is asked first and ended only after it fails to answer.
  const Case cases[] = {
      {"no window", nullptr, nullptr, {"wait", "end none", "launch"}},
      {"a window that does not answer", kRunning, kRunning, {"wait", "ask running", "end running", "launch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAgainWithTheMarkerHeld();
    running_ = c.running;
    hung_ = c.hung;
    const auto r = start();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, kLaunched);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(logged_, std::vector<std::string>{std::string(kStuckCoreEndedMessage)});
    expectCountdownKept();
  }
}

TEST_F(Start, AStuckCoreOfAnotherProgramIsNamedAndNothingIsEnded) {
  markerHeld_ = true;
  stuckError_ = "Quorvell 核心没有响应，它由另一个程序运行，请关闭它后再启动：C:\\other\\Quorvell_core.exe";
  const auto r = start();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), stuckError_);
  EXPECT_EQ(log_, (std::vector<std::string>{"wait", "end none"}));
  EXPECT_TRUE(logged_.empty());
  EXPECT_FALSE(fs::exists(dir_));
}

// A core that may still be starting (younger than the stuck bound) is not ended: it is given the
// bound and met again, and what it shows by then decides.
TEST_F(Start, ACoreThatMayStillBeStartingIsGivenTheBoundAndMetAgain) {
  using Kind = StuckCoreOutcome::Kind;
  // The outcome carries the time the core still has, here 9200 ms, and the start must pause for
  // exactly that long before looking again.
  const StuckCoreOutcome starting{Kind::Starting, std::chrono::milliseconds(9200)};
  struct Case {
    const char* name;
    std::vector<StuckCoreOutcome> outcomes;
    void* shown;  // its window once given the time
    void* result;
    std::vector<std::string> log;
    size_t ended;  // log lines of an ended stuck core
  };
  // The waiting is bounded. With three starting outcomes in a row there are two pauses, and after
  // the third the carried core is launched anyway. Nothing was ended in that case, so no line
  // about an ended core is logged. In the second case the script runs out after one outcome, the
  // core is then ended, and one line is logged.
  const Case cases[] = {
      {"it shows its window", {starting}, kRunning, kRunning,
       {"wait", "end none", "pause 9200", "wait", "ask running", "check running", "forward running"}, 0},
      {"it stays stuck", {starting}, nullptr, kLaunched, {"wait", "end none", "pause 9200", "wait", "end none", "launch"}, 1},
      {"ever another starting", {starting, starting, starting}, nullptr, kLaunched,
       {"wait", "end none", "pause 9200", "wait", "end none", "pause 9200", "wait", "end none", "launch"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAgainWithTheMarkerHeld();
    running_ = nullptr;
    stuckOutcomes_ = c.outcomes;
    startedWindow_ = c.shown;
    const auto r = start();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, c.result);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(logged_.size(), c.ended);
  }
}

// A core of an earlier release holds no marker, so nothing is looked for before the launch; the
// launched core meets its window and ends as a second core would.
TEST_F(Start, ALaunchThatLostToAnotherCoreMeetsThatCore) {
  struct Case {
    const char* name;
    bool winnerIsThisBuild;
    void* hung;
    void* result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"this build", true, nullptr, kWinner, {"launch", "wait", "ask winner", "check winner", "forward winner"}},
      {"another build", false, nullptr, kLaunched,
       {"launch", "wait", "ask winner", "check winner", "close winner", "launch"}},
      {"a core that does not answer", true, kWinner, kLaunched, {"launch", "wait", "ask winner", "end winner", "launch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    launchCount_ = 0;
    winner_ = kWinner;
    hung_ = c.hung;
    winnerIsThisBuild_ = c.winnerIsThisBuild;
    // The first launch ends with the status of a second core and the next one succeeds. This early
    // end must not be treated like a crash: the configuration stays unrepaired in every case,
    // which expectCountdownKept checks.
    launches_ = {failed(endedBeforeWindow(kCoreAlreadyRunningExit)), Launched(kLaunched)};
    const auto r = start();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, c.result);
    EXPECT_EQ(log_, c.log);
    expectCountdownKept();
  }
}

// An update renames the previous build's core; the autostart value that started it is pointed
// at the new file on that start and on every later one.
TEST_F(Start, EveryStartThatLaunchesPointsAnAutostartOfThePreviousCoreAtTheNewOne) {
  place(dir_ / kPreviousCoreFileName, "previous");
  ASSERT_TRUE(start());
  EXPECT_EQ(repoints_, 1);
  ASSERT_TRUE(start());
  EXPECT_EQ(repoints_, 2);
}

TEST_F(Start, EachFailedLaunchGetsOnlyTheRemedyItsCauseAllows) {
  // Because the size and the side file both fit, the installation step accepts these bytes without
  // hashing. Only a failed launch makes the host look at the content and replace it.
  const std::string damaged(current_.size(), 'y');  // right size, intact side file: trusted at first
  const Launched notStarted = failed(LaunchFailure::NotStarted, "启动核心失败: bad image");
  const Launched busy = failed(LaunchFailure::FileBusy, "启动核心失败: sharing violation");
  const Launched ended = failed(endedBeforeWindow(3));
  const Launched endedOtherwise = failed(endedBeforeWindow(5));
  const Launched timedOut = failed(LaunchFailure::TimedOut, "核心窗口启动超时");
  struct Case {
    const char* name;
    std::string installedBefore;
    std::vector<Launched> launches;
    size_t launchesMade;
    int pauses;
    bool configRepaired;
    std::string error;  // empty: the launched window is used
  };
  // A core that did not start or ended early is first compared with the embedded one and replaced
  // if damaged; that earns one more launch. An early end of an intact core leads to a
  // configuration repair and a last launch. So a damaged core that keeps ending early takes 3
  // launches: as found, replaced, and with the repaired configuration. A busy file is only
  // retried, and a timeout gets no remedy. When all fails, the first error is reported, not the
  // last.
  const Case cases[] = {
      {"damaged core cannot start", damaged, {notStarted, Launched(kLaunched)}, 2, 0, false, ""},
      {"damaged core cannot start, then no window", damaged, {notStarted, timedOut}, 2, 0, false,
       notStarted.error().message()},
      {"intact core cannot start", current_, {notStarted, Launched(kLaunched)}, 1, 0, false, notStarted.error().message()},
      {"file held briefly", current_, {busy, busy, busy, Launched(kLaunched)}, 4, 3, false, ""},
      {"file held throughout", current_, {busy}, 1 + kBusyLaunchRetries, kBusyLaunchRetries, false, busy.error().message()},
      {"damaged core ends early", damaged, {ended, Launched(kLaunched)}, 2, 0, false, ""},
      {"damaged core ends early throughout", damaged, {ended, endedOtherwise}, 3, 0, true,
       ended.error().message() + "；清理运行状态后重试仍失败（原配置已备份：<backup>）"},
      {"intact core ends early once", current_, {ended, Launched(kLaunched)}, 2, 0, true, ""},
      {"intact core ends early twice", current_, {ended}, 2, 0, true,
       ended.error().message() + "；清理运行状态后重试仍失败（原配置已备份：<backup>）"},
      {"no window in time", current_, {timedOut, Launched(kLaunched)}, 1, 0, false, timedOut.error().message()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are emptied between cases. A backup left by an earlier case would spoil the
    // file count in expectCountdownKept and could be taken for the backup of this case.
    fs::remove_all(dir_);
    for (const auto& e : fs::directory_iterator(coreConfigPath().parent_path())) fs::remove(e.path());
    ASSERT_TRUE(writeFile(coreConfigPath(), config_));
    place(corePath_, c.installedBefore);
    place(sidePath_, kDigest);
    launches_ = c.launches;
    launchCount_ = 0;
    pauses_ = 0;

    const auto r = start();
    EXPECT_EQ(launchCount_, c.launchesMade);
    EXPECT_EQ(pauses_, c.pauses);
    EXPECT_TRUE(installed() == current_);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(*r, kLaunched);
    } else {
      ASSERT_FALSE(r);
      std::string expected = c.error;
      // The backup's name carries the time of the repair, so the expected text holds an
      // 8-character placeholder that is replaced by the path actually found.
      if (const size_t at = expected.find("<backup>"); at != std::string::npos) {
        std::string backup;
        for (const auto& e : fs::directory_iterator(coreConfigPath().parent_path()))
          if (e.path().filename().string().starts_with("countdown.json.crashbak-")) backup = utf8Of(e.path());
        expected.replace(at, 8, backup);
      }
      EXPECT_EQ(r.error().message(), expected);
    }
    if (c.configRepaired) {
      const auto repaired = decodeState(readFile(coreConfigPath()).value_or(""));
      ASSERT_TRUE(repaired);
      EXPECT_FALSE(repaired->st.Started);
      EXPECT_EQ(repaired->st.Days, 0);
    } else {
      expectCountdownKept();
    }
  }
}

// ---- The core's configuration ----

class ConfigEdits : public ScratchFolders {
 protected:
  // A record as a user's core would have saved it, with values that a round trip through
  // floating point would change.
  static State sample() {
    // The values are chosen to expose a lossy rewrite: 2^53 + 1 would become 9007199254740992 as a
    // double, and 0xFFFFFFFF does not fit a signed 32-bit integer.
    State s{};
    s.Mode = modeText(kModePrecise);
    s.Days = 3;
    s.TotalMs = 259'200'000;
    s.PreciseTarget = 9'007'199'254'740'993;  // 2^53 + 1
    s.Started = s.Running = true;
    s.EndAt = 1'781'234'567'891;
    s.StartAt = 1'781'000'000'123;
    s.Reminder = 2;
    s.Theme = 7;
    s.CustomAccent = 0xFFFFFFFF;
    s.CustomHint = 0x00B0C93F;
    s.SettingsVersion = 2;
    s.VersionOverride = TextRef::of("v9 <测试>");
    s.AutoDarkTheme = 3;
    return s;
  }
  fs::path config() { return coreConfigPath(); }
  void seed(std::string_view bytes) {
    fs::create_directories(config().parent_path());
    ASSERT_TRUE(writeFile(config(), bytes));
  }
};

TEST_F(ConfigEdits, VersionCleanUpKeepsEveryOtherValueExactlyForTheCore) {
  const State s = sample();
  const std::string written = encodeState(s);
  // Drops the closing brace of the encoded state and adds a key the State type does not know. This
  // relies on encodeState ending its output with the brace and nothing after it.
  seed(written.substr(0, written.size() - 1) + ",\n  \"a_later_key\": [1, \"x\", true]\n}");
  normalizeVersionOverride();
  const auto cleaned = readFile(config());
  ASSERT_TRUE(cleaned);
  EXPECT_FALSE(fs::exists(withSuffix(config(), ".versionfix")));
  const auto decoded = decodeState(*cleaned);
  ASSERT_TRUE(decoded) << decoded.error().message();
  State expected = s;
  // decodeState hands the two texts back beside the state, in mode and versionOverride, so they
  // are checked separately and emptied here before the states are compared through their encoding.
  expected.Mode = expected.VersionOverride = TextRef{};
  State got = decoded->st;
  EXPECT_EQ(decoded->mode, "precise");
  EXPECT_EQ(decoded->versionOverride, "");
  EXPECT_EQ(encodeState(got), encodeState(expected));
  // Sorted keys, two-space indentation, no line end after the brace, unknown keys kept.
  EXPECT_TRUE(cleaned->starts_with("{\n  \"a_later_key\": [\n    1,\n    \"x\",\n    true\n  ],\n  \"auto_dark_theme\": 3,"))
      << *cleaned;
  EXPECT_NE(cleaned->find("\n  \"precise_target\": 9007199254740993,\n"), std::string::npos);
  EXPECT_NE(cleaned->find("\n  \"version_override\": \"\"\n}"), std::string::npos);
  EXPECT_TRUE(cleaned->ends_with("}"));
}

TEST_F(ConfigEdits, VersionCleanUpWritesNothingWithoutATextToClear) {
  // Nothing to clear means an empty text, a missing key, a value that is no string, or a file that
  // is not a JSON object. The inputs are not in the sorted, indented form the edit writes, so even
  // a rewrite that kept the values would show in the byte comparison.
  const std::string cases[] = {
      R"({"version_override": "", "days": 3})",
      R"({"days": 3})",
      R"({"version_override": 7, "days": 3})",
      R"({"version_override": null})",
      "not json {",
      R"(["version_override", "x"])",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    seed(c);
    normalizeVersionOverride();
    EXPECT_EQ(readFile(config()), c);
  }
}

TEST_F(ConfigEdits, AFileNestedTooDeepIsUnreadableToTheEdits) {
  // A member `levels` arrays deep inside the top-level object.
  const auto file = [](int levels) {
    return R"({"version_override": "x", "deep": )" + std::string(size_t(levels), '[') + std::string(size_t(levels), ']') + "}";
  };
  // The enclosing object counts as one level. An array nested kMaxCoreConfigNesting - 1 deep
  // therefore reaches the bound exactly and is accepted, and one level more is refused.
  const auto atTheBound = withoutVersionOverride(file(kMaxCoreConfigNesting - 1));
  ASSERT_TRUE(atTheBound);
  EXPECT_NE(atTheBound->find("\"version_override\": \"\""), std::string::npos);
  EXPECT_EQ(withoutVersionOverride(file(kMaxCoreConfigNesting)), std::nullopt);

  // About 60 KB, read at every start: left as it is, and repaired as a damaged file is.
  const std::string deep = file(30'000);
  seed(deep);
  normalizeVersionOverride();
  EXPECT_EQ(readFile(config()), deep);
  const ConfigRepair r = recoverCoreConfig();
  EXPECT_TRUE(r.repaired);
  EXPECT_EQ(readFile(r.backup), deep);
  const auto repaired = readFile(config());
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->find("deep"), std::string::npos);
  EXPECT_NE(repaired->find("\"started\": false"), std::string::npos);
}

TEST_F(ConfigEdits, RepairBacksUpAndClearsTheRunStateOnly) {
  // A fixed clock makes the backup's name predictable: local time 2026-03-04 05:06:07 becomes the
  // suffix 20260304-050607.
  const int64_t now = *fromLocal(LocalTime{2026, 3, 4, 5, 6, 7});
  ClockOverride clock([&] { return now; });
  const std::string written = encodeState(sample());
  seed(written);
  const ConfigRepair r = recoverCoreConfig();
  EXPECT_TRUE(r.repaired);
  EXPECT_EQ(r.backup, withSuffix(config(), ".crashbak-20260304-050607"));
  EXPECT_EQ(readFile(r.backup), written);
  EXPECT_FALSE(fs::exists(withSuffix(config(), ".recovery")));
  const auto decoded = decodeState(readFile(config()).value_or(""));
  ASSERT_TRUE(decoded);
  State expected = sample();
  // These are the fields the repair resets. The mode, the theme, the colours and the reminder must
  // survive, and so must the version override, which the other edit would clear.
  expected.Days = expected.TotalMs = expected.PreciseTarget = expected.EndAt = expected.StartAt = 0;
  expected.Started = expected.Running = false;
  expected.Mode = expected.VersionOverride = TextRef{};
  State got = decoded->st;
  EXPECT_EQ(encodeState(got), encodeState(expected));
  EXPECT_EQ(decoded->mode, "precise");
  EXPECT_EQ(decoded->versionOverride, "v9 <测试>");
}

TEST_F(ConfigEdits, RepairOfAnUnreadableFileKeepsItsBytesAndWritesTheResetKeysAlone) {
  // The double comma and the byte 0xFF make this invalid JSON. The days value before the error is
  // not salvaged: the new file consists of the reset keys only, and the backup holds the original
  // bytes, invalid one included.
  const std::string broken = "{\"days\": 3,, \xff";
  seed(broken);
  const ConfigRepair r = recoverCoreConfig();
  EXPECT_TRUE(r.repaired);
  EXPECT_EQ(readFile(r.backup), broken);
  EXPECT_EQ(readFile(config()),
            "{\n  \"days\": 0,\n  \"end_at\": 0,\n  \"hours\": 0,\n  \"paused_remaining\": 0,\n"
            "  \"precise_target\": 0,\n  \"preview_remaining\": 0,\n  \"reminder_sent\": false,\n"
            "  \"running\": false,\n  \"start_at\": 0,\n  \"started\": false,\n  \"total_ms\": 0\n}");
}

TEST_F(ConfigEdits, RepairWithoutAFileDoesNothing) {
  const ConfigRepair r = recoverCoreConfig();
  EXPECT_FALSE(r.repaired);
  EXPECT_TRUE(r.backup.empty());
  // The repair must not create the configuration folder either when there was nothing to repair.
  EXPECT_FALSE(fs::exists(config().parent_path()));
}

// ---- Start-up report ----

TEST(StartupReport, LogLineCarriesLocalTimeWithItsZone) {
  // The test zone is Europe/Berlin: one hour ahead in winter, two in summer.
  EXPECT_EQ(errorLogLine(*fromLocal(LocalTime{2026, 1, 15, 9, 5, 3}), "无法创建单实例互斥量"),
            "2026-01-15T09:05:03+01:00 无法创建单实例互斥量\r\n");
  // Milliseconds are cut off, not rounded: 999 ms past 23:59:59 still prints that second and does
  // not move on to the next day.
  EXPECT_EQ(errorLogLine(*fromLocal(LocalTime{2026, 7, 1, 23, 59, 59}) + 999, "x"), "2026-07-01T23:59:59+02:00 x\r\n");
  const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
  setenv("TZ", "UTC", 1);
  // The C library takes up a changed TZ reliably only after tzset, so each change of the variable
  // is followed by one. A zero offset is then written as Z, not as +00:00.
  tzset();
  EXPECT_EQ(errorLogLine(0, "x"), "1970-01-01T00:00:00Z x\r\n");
  setenv("TZ", "America/St_Johns", 1);  // a zone with half hours, behind UTC
  tzset();
  EXPECT_EQ(errorLogLine(*fromLocal(LocalTime{2026, 1, 15, 9, 5, 3}), "x"), "2026-01-15T09:05:03-03:30 x\r\n");
  setenv("TZ", saved.c_str(), 1);
  tzset();
}

TEST_F(ScratchFolders, ErrorLogKeepsTheReportsBeforeWithinItsBound) {
  // The data folder does not exist yet at this point, so the first report also has to create it.
  EXPECT_EQ(writeErrorLog("first"), root_ / "local" / kHostDataFolder / "addon1400_error.log");
  const auto log = writeErrorLog("核心窗口启动超时");
  ASSERT_TRUE(log);
  auto text = readFile(*log);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->ends_with(" 核心窗口启动超时\r\n")) << *text;
  // The text " first" is 6 characters long, so it must begin 6 before the first line end; that
  // places it in the first line of the log.
  EXPECT_EQ(text->find(" first\r\n"), text->find("\r\n") - 6) << "the first report stays first: " << *text;
  EXPECT_EQ(startupErrorText("核心窗口启动超时", log),
            "Quorvell 启动失败\n\n核心窗口启动超时\n\n错误详情已写入：\n" + log->string());

  // A log past its bound (written by an earlier version, or grown meanwhile) keeps its newest
  // whole lines.
  std::string old;
  // Fills the log to at least twice its bound with short numbered lines. Since whole lines are
  // dropped, the result may fall short of the bound by less than one such line, which the margin
  // of 40 bytes below allows for.
  for (int i = 0; old.size() < 2 * kErrorLogBound; ++i) old += "old report " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(writeFile(*log, old));
  ASSERT_TRUE(writeErrorLog("newest"));
  text = readFile(*log);
  ASSERT_TRUE(text);
  EXPECT_LE(text->size(), kErrorLogBound);
  EXPECT_GT(text->size(), kErrorLogBound - 40) << "no more is dropped than the new line needs";
  EXPECT_TRUE(text->starts_with("old report ")) << text->substr(0, 40);
  EXPECT_TRUE(text->ends_with(" newest\r\n"));
  // Searching backwards from near the end finds the start of the last old line, and substr takes
  // it with its line end.
  EXPECT_NE(text->find(old.substr(old.rfind("old report", old.size() - 3))), std::string::npos)
      << "the newest old line stays";
}

TEST(StartupReport, AnAppendDropsTheOldestWholeLinesBeyondTheBound) {
  const struct {
    const char* log;
    const char* line;
    size_t bound;
    const char* want;
  } cases[] = {
      {"", "a\r\n", 10, "a\r\n"},
      {"a\r\nb\r\n", "c\r\n", 9, "a\r\nb\r\nc\r\n"},
      {"a\r\nb\r\n", "c\r\n", 8, "b\r\nc\r\n"},
      {"a\r\nb\r\n", "c\r\n", 6, "b\r\nc\r\n"},
      {"a\r\nb\r\n", "c\r\n", 5, "c\r\n"},
      {"a\r\nb\r\n", "a line longer than the bound\r\n", 5, "a line longer than the bound\r\n"},
      {"cut in a line\r\nb\r\n", "c\r\n", 14, "b\r\nc\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(appendedErrorLog(c.log, c.line, c.bound), c.want) << c.log << " + " << c.line << " within " << c.bound;
}

TEST_F(ScratchFolders, ErrorBoxNamesTheLogOnlyWhenItWasWritten) {
  // A plain file under the folder's name makes creating the folder impossible. Writing the log
  // then yields no path, and the message leaves out the paragraph that would point to it.
  ASSERT_TRUE(writeFile(root_ / "local" / kHostDataFolder, "a file where the data folder belongs"));
  EXPECT_EQ(writeErrorLog("核心窗口启动超时"), std::nullopt);
  EXPECT_EQ(startupErrorText("核心窗口启动超时", std::nullopt), "Quorvell 启动失败\n\n核心窗口启动超时");
}

TEST_F(ScratchFolders, EmptyLocalAppDataFallsBackToTheTemporaryFolder) {
  // An empty value has to be treated like a missing one; joined as it is, it would give a path
  // relative to the working folder.
  setenv("LOCALAPPDATA", "", 1);
  EXPECT_EQ(appDataDir(), fs::temp_directory_path() / kHostDataFolder);
}

// Without APPDATA the core keeps its file below its working folder, which is the folder the host
// installs it to and starts it in: the host's repair must edit that very file.
TEST_F(ScratchFolders, WithoutAppDataTheHostEditsTheFileTheCoreReads) {
  setenv("APPDATA", "", 1);
  const fs::path installFolder = appDataDir();
  // The folder must exist before it can become the working folder, as current_path throws
  // otherwise.
  fs::create_directories(installFolder);
  const fs::path saved = fs::current_path();
  fs::current_path(installFolder);
  initConfig();
  // The path has to be made absolute while the install folder is still the working folder, because
  // a relative one is resolved against the folder of that moment. The old working folder is
  // restored before the check, so that a failure cannot leave the process in a folder that
  // TearDown deletes.
  const fs::path coreReads = fs::absolute(pathOf(configPath)).lexically_normal();
  fs::current_path(saved);
  EXPECT_EQ(coreConfigPath().lexically_normal(), coreReads);
}

// Users' files and the running core are found by these names; a renamed constant would lose them.
TEST(SharedNames, StayWhatInstalledCopiesUse) {
  // The expected values are spelled out on purpose of comparison with the constants, and the
  // narrow and the wide class name are checked separately, since they are two constants that must
  // agree.
  EXPECT_EQ(std::string_view(kCoreWindowClass), "QuorvellCanvasV112");
  EXPECT_EQ(std::wstring_view(kCoreWindowClassW), L"QuorvellCanvasV112");
  EXPECT_EQ(kCoreDataFolder, "QuorvellFinal");
  EXPECT_EQ(kCoreConfigFile, "countdown.json");
  EXPECT_EQ(kHostDataFolder, "Quorvell");
  // Cores of every build exclude each other by this marker and tell the host so by this status.
  EXPECT_EQ(std::wstring_view(kCoreInstanceMarkerW), L"Local\\QuorvellCore_CountdownWindow");
  // The launch tells a second core from a crashed one by this status alone. If the value drifted,
  // losing to a running core would be read as an early end, whose remedy resets the user's
  // countdown.
  EXPECT_EQ(kCoreAlreadyRunningExit, 183u);
}

}  // namespace
}  // namespace qv
