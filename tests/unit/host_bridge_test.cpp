/*
 * Checks the bridge through which the host reads and steers the core process, without a second
 * process. FakeCore keeps a whole core image in one buffer and supplies the memory, message,
 * redraw and clock calls that CoreBridge is built with. A test arranges the shared block and a
 * small heap in that image, calls the bridge, then inspects the image and the recorded calls.
 * Addresses inside the image are the core's own and have to be translated before the test can
 * touch them. Time moves only when the bridge pauses, so waits run to their deadline without real
 * delay.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "contract/memory.h"
#include "host/bridge/core_bridge.h"

namespace qv::host {
namespace {

// ---- A core process made of one byte buffer ----

constexpr uint64_t kBase = 0x7ff6'1000'0000;
constexpr size_t kSharedRva = 0x5000;
// The fake heap starts right behind the shared block, so texts and region records never overlap
// it.
constexpr size_t kHeapOffset = kSharedRva + sizeof(CoreShared);
// The heap has 0x110000 (1,114,112) bytes, so a read of 1,048,576 from its start still fits.
constexpr size_t kImageSize = kHeapOffset + 0x110000;  // room for the largest read allowed
void* const kHwnd = reinterpret_cast<void*>(0x10010);
void* const kProcess = reinterpret_cast<void*>(0x2a4);
constexpr char kPartialCopy[] = "Only part of a ReadProcessMemory or WriteProcessMemory request was completed.";

struct Message {
  uint32_t message;
  uint64_t wParam, lParam;
  bool operator==(const Message&) const = default;
};

// Stands in for the core process. Counters and lists record what the bridge asked for; shortBy,
// dead, failWriteAt and answersLeft make single kinds of call fail. The object must stay where it
// is, because the functions from calls() capture its address.
class FakeCore {
 public:
  // Builds the shared block in place, so that it starts with its default values and can be used as
  // a real CoreShared.
  FakeCore() : image_(std::make_unique<Image>()) { new (image_->bytes + kSharedRva) CoreShared{}; }

  CoreShared& core() { return *std::launder(reinterpret_cast<CoreShared*>(image_->bytes + kSharedRva)); }
  // Turns a core address into a host reference. There is no range check here, so the address must
  // lie within the image.
  uint8_t& byteAt(uint64_t address) { return image_->bytes[address - kBase]; }
  static uint64_t addressOf(size_t sharedOffset) { return kBase + kSharedRva + sharedOffset; }

  // Copies `bytes` into the core's heap and gives their address.
  uint64_t put(const void* bytes, size_t n) {
    const uint64_t at = kBase + heapTop_;
    if (n > 0) std::memcpy(image_->bytes + heapTop_, bytes, n);
    // Advances in steps of 16, which keeps records placed later aligned: 17 bytes take 32. Nothing
    // is given back, so all that one test puts must fit the heap.
    heapTop_ += (n + 15) / 16 * 16;
    return at;
  }
  TextRef text(std::string_view s) { return {reinterpret_cast<const char*>(put(s.data(), s.size())), int64_t(s.size())}; }
  // Installs a region list; gives the records' address.
  uint64_t setHits(const std::vector<HitRecord>& records) {
    const uint64_t at = put(records.data(), records.size() * sizeof(HitRecord));
    // The stored pointer is a core address and not a host one; following it directly in the test
    // would be invalid.
    core().hits = {reinterpret_cast<HitRecord*>(at), int64_t(records.size()), int64_t(records.size())};
    return at;
  }
  HitRecord region(std::string_view id, int32_t l, int32_t t, int32_t r, int32_t b, bool enabled) {
    return HitRecord{text(id), l, t, r, b, uint8_t(enabled)};
  }

  ProcessCalls calls() {
    ProcessCalls c;
    c.read = [this](void* process, uint64_t address, void* out, size_t size) -> Result<size_t> {
      ++reads;
      // Counts only reads that start exactly at the fullscreen flag, which lets a test prove that
      // the flag was fetched once.
      fullscreenReads += address == addressOf(offsetof(CoreShared, fullscreen));
      if (!inside(process, address, size)) return fail(kPartialCopy);
      // With shortBy set, the call succeeds but reports fewer bytes than asked. That is different
      // from failing, and the bridge has to notice it by comparing the counts.
      std::memcpy(out, image_->bytes + (address - kBase), size - shortBy);
      return size - shortBy;
    };
    c.write = [this](void* process, uint64_t address, const void* data, size_t size) -> Result<size_t> {
      // A write fails when its range covers the chosen address, even if it starts earlier. A
      // failed write changes nothing in the image and is not recorded.
      if (!inside(process, address, size) || (failWriteAt && *failWriteAt >= address && *failWriteAt < address + size))
        return fail(kPartialCopy);
      writes.push_back(address);
      std::memcpy(image_->bytes + (address - kBase), data, size);
      return size;
    };
    c.send = [this](void* window, uint32_t message, uint64_t wParam, uint64_t lParam) {
      if (window != kHwnd) return false;
      // Recorded before the answer is known, so sent also holds a message on which the core hung,
      // while messages holds only those it handled.
      sent.push_back({message, wParam, lParam});
      if (!answer()) return false;
      messages.push_back({message, wParam, lParam});
      return true;
    };
    c.redraw = [this](void* window) {
      // The attempt is counted even when the core no longer answers.
      redraws += window == kHwnd;
      return window == kHwnd && answer();
    };
    c.clientRect = [this](void* window) {
      ++clientReads;
      return window == kHwnd ? client : Rect{};
    };
    c.pause = [this](int32_t ms) {
      ++pauses;
      // A pause lasts at least what was asked, longer when the system's timer is coarse.
      clockMs += std::max(ms, pauseLastsMs);
      // Runs after the clock has moved and before the bridge looks again, just as a frame painted
      // during the pause would appear.
      if (onPause) onPause(clockMs);
    };
    c.steadyMs = [this] { return clockMs; };
    c.close = [this](void* process) { closed.push_back(process); };
    return c;
  }

  int reads = 0, redraws = 0, fullscreenReads = 0, clientReads = 0;
  int pauses = 0;
  int64_t clockMs = 0;
  int32_t pauseLastsMs = 0;
  // Called after each pause with the clock: the core painting meanwhile.
  std::function<void(int64_t)> onPause;
  std::vector<void*> closed;
  size_t shortBy = 0;
  bool dead = false;
  std::optional<uint64_t> failWriteAt;
  std::vector<uint64_t> writes;
  std::vector<Message> messages;  // handled
  std::vector<Message> sent;      // handled or not answered in time
  // How many more sends and redraws the core answers; then it hangs.
  int answersLeft = INT_MAX;
  // The default client area maps logical coordinates one to one while not fullscreen, so tests
  // that leave it alone can expect unscaled positions.
  Rect client{0, 0, 1160, 900};

 private:
  // Page alignment, together with the shared block's offset of 0x5000, gives the CoreShared built
  // there a suitably aligned address.
  struct alignas(4096) Image {
    uint8_t bytes[kImageSize] = {};
  };

  bool inside(void* process, uint64_t address, size_t size) const {
    // The lower bound is tested before the subtraction, because an address below kBase would wrap
    // around as an unsigned number.
    return process == kProcess && !dead && address >= kBase && address - kBase + size <= kImageSize;
  }

  // Sends and redraws draw on the same budget, so answersLeft picks the step of a click at which
  // the core hangs.
  bool answer() {
    if (answersLeft <= 0) return false;
    --answersLeft;
    return true;
  }

  std::unique_ptr<Image> image_;
  size_t heapTop_ = kHeapOffset;
};

class BridgeTest : public ::testing::Test {
 protected:
  FakeCore fake;
  // Declared after fake, so it is built after it and destroyed first; its calls point into fake.
  CoreBridge bridge{fake.calls(), kHwnd, 4242, kProcess, kBase, kSharedRva};
};

constexpr uint64_t kDown = 0x0201, kUp = 0x0202;
// Packs a point as mouse messages carry it, y in the high 16 bits and x in the low. The masks keep
// negative values in their own half: (-81, -64) becomes 0xFFC0FFAF.
uint64_t lParamOf(int32_t x, int32_t y) { return uint64_t(uint32_t(y) & 0xFFFF) << 16 | (uint32_t(x) & 0xFFFF); }

// ---- Memory primitives ----

TEST_F(BridgeTest, ReadRefusesIllegalCountsBeforeAnyCall) {
  const struct {
    int64_t count;
    bool allowed;
  } cases[] = {{0, false}, {-1, false}, {1'048'577, false}, {1, true}, {1'048'576, true}};
  for (const auto& c : cases) {
    const int before = fake.reads;
    const auto r = bridge.read(kBase + kHeapOffset, c.count);
    EXPECT_EQ(r.has_value(), c.allowed) << c.count;
    // Refused counts must not reach the process at all; allowed ones take a single call.
    EXPECT_EQ(fake.reads - before, c.allowed ? 1 : 0) << c.count;
    if (!c.allowed) {
      EXPECT_EQ(r.error().message(), "非法读取长度");
    }
  }
}

TEST_F(BridgeTest, ReadIsAllOrNothing) {
  // One byte short of 16 is an error naming both counts; the 15 bytes that did arrive are not
  // handed out.
  fake.shortBy = 1;
  const auto r = bridge.read(kBase + 0x5010, 16);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "ReadProcessMemory(7ff610005010,16): 15 bytes copied");

  fake.shortBy = 0;
  fake.dead = true;
  const auto s = bridge.State();
  ASSERT_FALSE(s);
  // The text pins the layout as well: the state record begins 0x1000 into the shared block and is
  // fetched as 168 bytes. root() gives the system's message without the added prefix.
  EXPECT_EQ(s.error().message(), std::string("ReadProcessMemory(7ff610006000,168): ") + kPartialCopy);
  EXPECT_EQ(s.error().root().message(), kPartialCopy);
}

TEST_F(BridgeTest, ReadStringLimits) {
  const std::string t128(128, 'a'), t129(129, 'b');
  const uint64_t p128 = fake.put(t128.data(), t128.size()), p129 = fake.put(t129.data(), t129.size());
  const struct {
    uint64_t ptr;
    int64_t len;
    const char* want;   // the text, or
    const char* error;  // the message
    // Expected reads. A null pointer or a length of 0 gives an empty text, and a length of 129 or
    // -1 is refused, each without a call; 128 is the longest text fetched.
    int calls;
  } cases[] = {
      {p128, 128, t128.c_str(), nullptr, 1},
      {p129, 129, nullptr, "远程字符串过长: 129", 0},
      {p128, -1, nullptr, "远程字符串过长: -1", 0},
      {0, 5, "", nullptr, 0},
      {p128, 0, "", nullptr, 0},
  };
  for (const auto& c : cases) {
    const int before = fake.reads;
    const auto r = bridge.readString(c.ptr, c.len);
    if (c.want) {
      ASSERT_TRUE(r) << c.len;
      EXPECT_EQ(*r, c.want);
    } else {
      ASSERT_FALSE(r) << c.len;
      EXPECT_EQ(r.error().message(), c.error);
    }
    EXPECT_EQ(fake.reads - before, c.calls) << c.len;
  }
}

TEST_F(BridgeTest, WriteOfNothingMakesNoCallAndFailuresNameAddressAndCount) {
  EXPECT_TRUE(bridge.write(0, {}));
  EXPECT_TRUE(fake.writes.empty());
  const uint8_t bytes[3] = {1, 2, 3};
  // Starts two bytes before the end of the image, so the third byte falls outside and the whole
  // write is refused.
  const auto r = bridge.write(kBase + kImageSize - 2, bytes);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), strf("WriteProcessMemory(%llx,3): %s", static_cast<unsigned long long>(kBase + kImageSize - 2), kPartialCopy));
}

TEST_F(BridgeTest, CloseClosesTheHandleOnce) {
  bridge.Close();
  bridge.Close();
  EXPECT_EQ(fake.closed, std::vector<void*>{kProcess});
  // Clearing Process is what keeps the second Close from closing the handle again; reads after it
  // fail.
  EXPECT_EQ(bridge.Process, nullptr);
  EXPECT_FALSE(bridge.UITab());
}

// ---- Snapshot ----

TEST_F(BridgeTest, StateCopiesEveryField) {
  qv::State& st = fake.core().st;
  st.Mode = fake.text("precise");
  // The numbers all differ, so two fields swapped in the copy would show up in the comparison.
  st.Days = 3, st.Hours = 4, st.TotalMs = 5, st.PreciseTarget = 6, st.PreviewRemaining = 7;
  st.Started = true;
  st.EndAt = 8, st.StartAt = 9, st.PausedRemaining = 10, st.Reminder = 11;
  st.AutoStart = false, st.ReminderSent = true, st.Theme = 12;
  st.TopMost = true, st.MinimizeToTray = false, st.CloseToTray = true, st.ShowClock = false, st.KeepAwake = true;
  st.CustomAccent = 0x00123456, st.CustomHint = 0x00ABCDEF, st.SettingsVersion = 13;
  st.VersionOverride = fake.text("v9.9.99");
  st.VersionLocked = true, st.AutoTheme = false, st.AutoDarkTheme = 14;
  // Any non-zero byte is true.
  fake.byteAt(FakeCore::addressOf(offsetof(CoreShared, st) + offsetof(qv::State, Running))) = 2;

  const CoreState want{"precise", 3, 4, 5, 6, 7, true, true, 8, 9, 10, 11, false, true, 12, true, false, true,
                       false, true, 0x00123456, 0x00ABCDEF, 13, "v9.9.99", true, false, 14};
  const auto got = bridge.State();
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(*got, want);
}

TEST_F(BridgeTest, ATextThatCannotBeReadReadsAsEmptyAndTheRecordStillHolds) {
  qv::State& st = fake.core().st;
  const TextRef day = fake.text("day");
  const TextRef longest = fake.text(std::string(128, 'm'));
  const TextRef tooLong = fake.text(std::string(129, 'm'));
  // Points just past the image, where the length is acceptable but the read itself fails.
  const TextRef gone{reinterpret_cast<const char*>(kBase + kImageSize), 3};
  const struct {
    const char* name;
    TextRef mode, versionOverride;
    std::string wantMode;
  } cases[] = {
      {"both readable", day, day, "day"},
      {"the longest text read", longest, day, std::string(128, 'm')},
      {"a mode longer than the host reads", tooLong, day, ""},
      {"a mode of a torn length", {tooLong.ptr, -1}, day, ""},
      {"a mode where nothing can be read", gone, day, ""},
      {"an override longer than the host reads", day, tooLong, "day"},
  };
  st.Days = 30;
  for (const auto& c : cases) {
    st.Mode = c.mode;
    st.VersionOverride = c.versionOverride;
    const auto got = bridge.State();
    ASSERT_TRUE(got) << c.name << ": " << got.error().message();
    EXPECT_EQ(got->Mode, c.wantMode) << c.name;
    // Only "day" has length 3, so the length tells whether the override of this case is readable.
    EXPECT_EQ(got->VersionOverride, c.versionOverride.len == 3 ? "day" : "") << c.name;
    EXPECT_EQ(got->Days, 30) << c.name;
  }
}

TEST_F(BridgeTest, TabAndFullscreen) {
  fake.core().uiTab = fake.text("hour");
  EXPECT_EQ(bridge.UITab().value_or("?"), "hour");
  EXPECT_FALSE(bridge.Fullscreen());
  fake.byteAt(FakeCore::addressOf(offsetof(CoreShared, fullscreen))) = 3;
  EXPECT_TRUE(bridge.Fullscreen());
  fake.dead = true;
  // A flag that cannot be read counts as not fullscreen.
  EXPECT_FALSE(bridge.Fullscreen());
}

// ---- Regions ----

TEST_F(BridgeTest, HitsRespectTheCountLimit) {
  const struct {
    int64_t count;
    const char* error;
  } cases[] = {{0, nullptr}, {1, nullptr}, {256, nullptr}, {257, "非法 hit 数量: 257"}, {-1, "非法 hit 数量: -1"}};
  for (const auto& c : cases) {
    std::vector<HitRecord> records;
    for (int64_t i = 0; i < std::max<int64_t>(c.count, 0); ++i) records.push_back(fake.region("r" + std::to_string(i), 0, 0, 1, 1, true));
    fake.setHits(records);
    // Set after the records are in place, so that a count of -1 can be tried although no list has
    // that size.
    fake.core().hits.len = c.count;
    const auto hits = bridge.Hits();
    if (c.error) {
      ASSERT_FALSE(hits) << c.count;
      EXPECT_EQ(hits.error().message(), c.error);
    } else {
      ASSERT_TRUE(hits) << c.count;
      EXPECT_EQ(int64_t(hits->size()), c.count);
    }
  }
}

TEST_F(BridgeTest, HitsSkipUnreadableIdsAndLookupsTakeTheEarlier) {
  fake.setHits({
      fake.region("start", 10, 20, 30, 40, true),
      fake.region(std::string(200, 'x'), 0, 0, 5, 5, true),
      fake.region("reset", 1, 2, 3, 4, false),
      fake.region("start", 50, 60, 70, 80, true),
  });
  const auto hits = bridge.Hits();
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 3u);
  EXPECT_EQ((*hits)[1].ID, "reset");
  EXPECT_EQ((*hits)[1].Bottom, 4);
  EXPECT_FALSE((*hits)[1].Enabled);
  const auto start = bridge.hit("start");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->Left, 10);
  // Ids are matched whole, so a prefix finds nothing.
  EXPECT_FALSE(bridge.hit("star"));
  fake.core().hits = {};
  EXPECT_TRUE(bridge.Hits().value().empty());
  EXPECT_FALSE(bridge.hit("start"));
}

// The scale is the smaller ratio of client size to 1160x900, or to 1600x900 in fullscreen, and the
// result is centred. At 580x450 the ratio 0.5 is raised to 0.65, so x starts at (580 - 754) / 2 =
// -87 and y at -67.5, rounded to -68. Halves round away from zero: 100.25 at scale 2 gives 200.5,
// then 201. Only the size of the client rectangle counts, as the last case with its shifted corner
// shows.
TEST_F(BridgeTest, LogicalToClientFollowsTheCoreScale) {
  const struct {
    Rect client;
    bool fullscreen;
    double x, y;
    Point want;
  } cases[] = {
      {{0, 0, 1160, 900}, false, 580, 450, {580, 450}},
      {{0, 0, 580, 450}, false, 0, 0, {-87, -68}},  // scale floor 0.65
      {{0, 0, 2320, 1800}, false, 100.25, 0, {201, 0}},
      {{0, 0, 1600, 900}, true, 800, 450, {800, 450}},
      {{0, 0, 1160, 900}, true, 0, 0, {0, 124}},  // 0.725: (900 - 652.5) / 2 = 123.75
      {{10, 20, 1170, 920}, false, 0, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    fake.client = c.client;
    fake.core().fullscreen = c.fullscreen;
    EXPECT_EQ(bridge.logicalToClient(c.x, c.y), c.want) << c.client.Right << "x" << c.client.Bottom;
  }
}

TEST_F(BridgeTest, HitClientRectMapsBothCornersWithOneReadOfTheWindow) {
  fake.client = {0, 0, 2320, 1800};
  fake.setHits({fake.region("pause", 10, 20, 30, 41, true)});
  EXPECT_EQ(bridge.HitClientRect("pause"), (Rect{20, 40, 60, 82}));
  // Both corners share one client rectangle and one fullscreen flag, so a window that changes
  // meanwhile cannot give a rectangle made of two mappings.
  EXPECT_EQ(fake.clientReads, 1);
  EXPECT_EQ(fake.fullscreenReads, 1);
  EXPECT_FALSE(bridge.HitClientRect("resume"));
  EXPECT_EQ(fake.pauses, 0) << "a rectangle is read from the frame at hand";
}

// ---- Commands ----

TEST_F(BridgeTest, ClickHitPressesOnlyEnabledRegions) {
  fake.client = {0, 0, 580, 450};
  fake.setHits({fake.region("start", 0, 0, 20, 11, true), fake.region("reset", 100, 100, 200, 200, false)});
  EXPECT_TRUE(bridge.ClickHit("start"));
  // Centre (10, 5.5) at scale 0.65 shifted by (-87, -67.5): (-80.5, -63.925).
  const uint64_t lp = lParamOf(-81, -64);
  EXPECT_EQ(fake.messages, (std::vector<Message>{{kDown, 1, lp}, {kUp, 0, lp}}));
  fake.messages.clear();
  // A region that is disabled or missing is waited for up to the deadline and then given up, on
  // the fake clock.
  EXPECT_FALSE(bridge.ClickHit("reset"));
  EXPECT_FALSE(bridge.ClickHit("pause"));
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(BridgeTest, ShowsFindsARegionEnabledOrNotWithoutClickingIt) {
  fake.setHits({fake.region("start", 0, 0, 20, 11, true), fake.region("reset", 100, 100, 200, 200, false)});
  EXPECT_TRUE(bridge.Shows("start"));
  EXPECT_TRUE(bridge.Shows("reset"));
  EXPECT_FALSE(bridge.Shows("tab_precise"));
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_TRUE(fake.writes.empty());
}

TEST_F(BridgeTest, ClickHitForcedEnablesAndClicks) {
  // The disabled region is the second record, so its enabled byte lies one HitRecord further on.
  // The test uses that address both to check the write and to make it fail.
  const uint64_t records = fake.setHits({fake.region("start", 0, 0, 10, 10, true), fake.region("reset", 100, 200, 300, 400, false)});
  const uint64_t enabledByte = records + sizeof(HitRecord) + offsetof(HitRecord, enabled);
  EXPECT_TRUE(bridge.ClickHitForced("reset"));
  EXPECT_EQ(fake.byteAt(enabledByte), 1);
  EXPECT_EQ(fake.writes, std::vector<uint64_t>{enabledByte});
  EXPECT_EQ(fake.messages, (std::vector<Message>{{kDown, 1, lParamOf(200, 300)}, {kUp, 0, lParamOf(200, 300)}}));
  // One redraw comes before the region is looked up, to get a current frame, and one after the
  // click. When the region is missing only the first takes place.
  EXPECT_EQ(fake.redraws, 2);

  fake.messages.clear();
  fake.redraws = 0;
  EXPECT_FALSE(bridge.ClickHitForced("tab_precise"));
  EXPECT_EQ(fake.redraws, 1);

  // An enabled byte that cannot be written: no click.
  fake.byteAt(enabledByte) = 0;
  // The flag cannot be raised, so the click is given up; pressing a region the core still holds as
  // disabled is not attempted.
  fake.failWriteAt = enabledByte;
  EXPECT_FALSE(bridge.ClickHitForced("reset"));
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(BridgeTest, ClicksWaitBoundedForAFrameThatHoldsTheRegion) {
  enum class Shown : uint8_t { Missing, Disabled };
  struct Case {
    const char* name;
    bool forced;
    Shown before;     // the region in the frames before the awaited one
    int64_t paintAt;  // ms into the wait when the core publishes a frame with the region enabled
    bool clicked;
  };
  constexpr int64_t kNever = INT64_MAX;
  const Case cases[] = {
      {"plain, shown after a page change", false, Shown::Missing, 40, true},
      {"forced, shown after a page change", true, Shown::Missing, 40, true},
      {"plain, enabled after the countdown ends", false, Shown::Disabled, 300, true},
      {"forced, drawn disabled", true, Shown::Disabled, kNever, true},
      {"plain, never shown", false, Shown::Missing, kNever, false},
      {"forced, never shown", true, Shown::Missing, kNever, false},
      {"plain, never enabled", false, Shown::Disabled, kNever, false},
      {"plain, shown just before the deadline", false, Shown::Missing, kRegionWaitMs - 1, true},
  };
  // A pause of 10 ms lasts about 15.6 ms on Windows; the bound holds on the clock either way.
  for (const int32_t pauseLasts : {kRegionPollMs, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", pauses of " + std::to_string(pauseLasts) + " ms");
      fake.messages.clear();
      fake.clockMs = 0;
      fake.pauseLastsMs = pauseLasts;
      // Another region is present in the early frames, so the wait has to look for the right id
      // and not just for a list that is no longer empty.
      std::vector<HitRecord> stale{fake.region("tab_day", 0, 0, 10, 10, true)};
      if (c.before == Shown::Disabled) stale.push_back(fake.region("precise_apply", 100, 200, 300, 400, false));
      fake.setHits(stale);
      bool painted = false;
      // Publishes the awaited frame once, at the end of the first pause that reaches paintAt. With
      // pauses of 16 ms and paintAt 40 the clock reads 16, 32, 48, so the frame appears at 48,
      // inside the allowed range of 40 to 55.
      fake.onPause = [&](int64_t now) {
        if (painted || now < c.paintAt) return;
        painted = true;
        fake.setHits({fake.region("precise_apply", 100, 200, 300, 400, true)});
      };
      EXPECT_EQ(c.forced ? bridge.ClickHitForced("precise_apply") : bridge.ClickHit("precise_apply"), c.clicked);
      if (c.paintAt != kNever) {
        // The first look after the frame appeared takes it.
        EXPECT_GE(fake.clockMs, c.paintAt);
        EXPECT_LT(fake.clockMs, c.paintAt + pauseLasts);
      } else if (!c.clicked) {
        // Given up once the deadline has passed, not later.
        EXPECT_GE(fake.clockMs, kRegionWaitMs);
        EXPECT_LT(fake.clockMs, kRegionWaitMs + pauseLasts);
      }
      // The centre of the region from (100, 200) to (300, 400), unscaled in the default client
      // area.
      const uint64_t lp = lParamOf(200, 300);
      const std::vector<Message> click{{kDown, 1, lp}, {kUp, 0, lp}};
      EXPECT_EQ(fake.messages, c.clicked ? click : std::vector<Message>{});
    }
  }
}

// A core that stops answering gets no press it did not take down, and no click counts as made.
TEST_F(BridgeTest, APressTheCoreDidNotAnswerIsNeitherCountedNorLetGo) {
  const uint64_t lp = lParamOf(200, 300);
  const Message down{kDown, 1, lp}, up{kUp, 0, lp};
  // A plain click is button down, then button up; a forced one is redraw, down, up, redraw. Each
  // answered step uses up one answer, and the first unanswered one ends the sequence with false.
  // With two answers a forced click gets its redraw and its press through, sends the release
  // without an answer and skips the last redraw. A press that went unanswered is not followed by a
  // release.
  const struct {
    const char* name;
    bool forced;
    int answers;  // sends and redraws the core answers before it hangs
    std::vector<Message> sent;
    int redraws;
  } cases[] = {
      {"plain, hung before the press", false, 0, {down}, 0},
      {"plain, hung after the button down", false, 1, {down, up}, 0},
      {"forced, hung before its first paint", true, 0, {}, 1},
      {"forced, hung before the press", true, 1, {down}, 1},
      {"forced, hung after the button down", true, 2, {down, up}, 1},
      {"forced, hung before the paint after the press", true, 3, {down, up}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.setHits({fake.region("reset", 100, 200, 300, 400, true)});
    fake.sent.clear();
    fake.redraws = 0;
    fake.answersLeft = c.answers;
    EXPECT_FALSE(c.forced ? bridge.ClickHitForced("reset") : bridge.ClickHit("reset"));
    EXPECT_EQ(fake.sent, c.sent);
    EXPECT_EQ(fake.redraws, c.redraws);
  }
}

TEST_F(BridgeTest, AnswersAndClearingTellACoreThatDoesNotAnswer) {
  fake.core().uiTab = fake.text("precise");
  EXPECT_TRUE(bridge.Answers());
  // The probe is message 0 with no parameters, which asks for nothing but an answer.
  EXPECT_EQ(fake.messages, (std::vector<Message>{{0, 0, 0}}));
  fake.answersLeft = 0;
  EXPECT_FALSE(bridge.Answers());
  const Status cleared = bridge.ClearTimingSelections("precise");
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().message(), "Quorvell 核心没有回应");
}

TEST_F(BridgeTest, ClearTimingSelectionsTakesTheCoresTab) {
  CoreShared& core = fake.core();
  const TextRef dayTab = fake.text("day");
  // The core's tab is "day" while the argument below says "hour", so the test can tell which of
  // them ends up as the mode.
  core.uiTab = dayTab;
  core.st.Mode = fake.text("hour");
  core.st.Hours = 5, core.st.TotalMs = 1, core.st.PreviewRemaining = 2, core.st.Started = core.st.Running = true;
  core.st.EndAt = 3, core.st.PausedRemaining = 4, core.st.ReminderSent = true;
  core.st.Reminder = 2, core.st.AutoStart = true, core.st.Theme = 3, core.st.CustomAccent = 0x99;
  core.dayDraft = 7, core.hourDraft = 8, core.hhDraft = 9, core.mmDraft = 10, core.ssDraft = 11;

  // A tab without timing choices succeeds and leaves the core untouched: no write and no redraw.
  EXPECT_TRUE(bridge.ClearTimingSelections("settings"));
  EXPECT_TRUE(fake.writes.empty());
  EXPECT_EQ(fake.redraws, 0);

  ASSERT_TRUE(bridge.ClearTimingSelections("hour"));
  // Mode takes over the pointer and length of the core's own tab text. The host's argument lives
  // in another process, so its address would mean nothing to the core.
  EXPECT_EQ(core.st.Mode.ptr, dayTab.ptr);
  EXPECT_EQ(core.st.Mode.len, 3);
  for (const int64_t v : {core.st.Hours, core.st.TotalMs, core.st.PreviewRemaining, core.st.EndAt,
                          core.st.PausedRemaining, core.dayDraft, core.hourDraft, core.hhDraft, core.mmDraft, core.ssDraft})
    EXPECT_EQ(v, 0);
  EXPECT_FALSE(core.st.Started || core.st.Running || core.st.ReminderSent);
  // The reminder, autostart, theme and accent are settings and not timing choices, so they have to
  // survive the clearing.
  EXPECT_EQ(core.st.Reminder, 2);
  EXPECT_TRUE(core.st.AutoStart);
  EXPECT_EQ(core.st.Theme, 3);
  EXPECT_EQ(core.st.CustomAccent, 0x99u);
  EXPECT_EQ(fake.redraws, 1);
}

TEST_F(BridgeTest, ClearTimingSelectionsStopsAtTheFirstFailedWrite) {
  CoreShared& core = fake.core();
  core.uiTab = fake.text("precise");
  core.st.Days = 9;
  core.dayDraft = 7, core.hourDraft = 8;
  // State fields are written before the drafts. When the write to dayDraft fails, Days is already
  // 0 and is not restored, hourDraft keeps its 8, and no redraw follows.
  fake.failWriteAt = FakeCore::addressOf(offsetof(CoreShared, dayDraft));
  const auto r = bridge.ClearTimingSelections("day");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message().rfind("WriteProcessMemory(", 0), 0u);
  EXPECT_EQ(core.st.Days, 0);
  EXPECT_EQ(core.hourDraft, 8);
  EXPECT_EQ(fake.redraws, 0);
}

TEST_F(BridgeTest, SetPreciseDraftAtWritesTheDateAndFixesItsLength) {
  // The extra 500 ms must be dropped and not rounded up to second 11.
  const int64_t instant = *fromLocal(LocalTime{2026, 5, 17, 8, 9, 10}) + 500;
  // Earlier texts of 0, 8 and 13 characters: whether shorter or longer than a date, the length
  // must end up as 10 and the buffer must stay the same one.
  for (const std::string_view previous : {"", "2025-1-1", "2025-01-01 12"}) {
    CoreShared& core = fake.core();
    const TextRef buffer = fake.text(std::string(kDateDraftCapacity, '\0'));
    std::memcpy(&fake.byteAt(uint64_t(buffer.ptr)), previous.data(), previous.size());
    core.dateDraft = {buffer.ptr, int64_t(previous.size())};
    ASSERT_TRUE(bridge.SetPreciseDraftAt(instant)) << previous;
    EXPECT_EQ(core.dateDraft.ptr, buffer.ptr);
    ASSERT_EQ(core.dateDraft.len, 10);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&fake.byteAt(uint64_t(buffer.ptr))), 10), "2026-05-17");
    EXPECT_EQ(core.hhDraft, 8);
    EXPECT_EQ(core.mmDraft, 9);
    EXPECT_EQ(core.ssDraft, 10);
  }
}

TEST_F(BridgeTest, SetPreciseDraftAtRefusesAMissingBuffer) {
  fake.core().dateDraft = {nullptr, 0};
  const auto r = bridge.SetPreciseDraftAt(*fromLocal(LocalTime{2026, 5, 17, 8, 9, 10}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "dateDraft storage unavailable: ptr=0 len=0");
  // The buffer is checked before anything is written, so the hour, minute and second are not
  // changed without their date.
  EXPECT_TRUE(fake.writes.empty());
}

TEST_F(BridgeTest, RequestsAreTakenOnceAndCleared) {
  const struct {
    const char* name;
    size_t offset;
    // A pointer to the member function, so that both requests run through the same steps.
    bool (CoreBridge::*consume)() const;
  } flags[] = {
      {"compact", offsetof(ExtensionBlock, compactRequest), &CoreBridge::ConsumeCompactRequest},
      {"date planner", offsetof(ExtensionBlock, datePlannerRequest), &CoreBridge::ConsumeDatePlannerRequest},
  };
  for (const auto& f : flags) {
    uint8_t& flag = fake.byteAt(FakeCore::addressOf(offsetof(CoreShared, ext) + f.offset));
    EXPECT_FALSE((bridge.*f.consume)()) << f.name;
    // Any non-zero byte counts as a request, not just 1.
    flag = 2;
    EXPECT_TRUE((bridge.*f.consume)()) << f.name;
    EXPECT_EQ(flag, 0) << f.name;
    EXPECT_FALSE((bridge.*f.consume)()) << f.name;
    // A clearing write that fails still reports the request, and the flag stays raised.
    flag = 1;
    fake.failWriteAt = FakeCore::addressOf(offsetof(CoreShared, ext) + f.offset);
    EXPECT_TRUE((bridge.*f.consume)()) << f.name;
    EXPECT_EQ(flag, 1) << f.name;
    fake.failWriteAt.reset();
    flag = 0;
  }
}

TEST_F(BridgeTest, ASnoozeRequestGivesItsMinutesOnce) {
  const size_t at = offsetof(CoreShared, ext) + offsetof(ExtensionBlock, snoozeRequest);
  uint8_t& request = fake.byteAt(FakeCore::addressOf(at));
  EXPECT_EQ(bridge.ConsumeSnoozeRequest(), 0);
  // The byte carries the number of minutes itself, so 0 stands for no request and 15 comes back as
  // 15.
  request = 15;
  EXPECT_EQ(bridge.ConsumeSnoozeRequest(), 15);
  EXPECT_EQ(request, 0);
  EXPECT_EQ(bridge.ConsumeSnoozeRequest(), 0);
}

}  // namespace
}  // namespace qv::host
