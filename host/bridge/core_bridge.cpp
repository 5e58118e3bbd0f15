#include "host/bridge/core_bridge.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "common/local_time.h"
#include "contract/memory.h"
#include "draw/layout.h"
#include "host/names.h"

namespace qv::host {
namespace {

// Upper bounds of what the host reads from the core, so a torn or hostile header cannot make
// it allocate or copy without limit.
constexpr int64_t kMaxReadBytes = 0x100000;
constexpr int64_t kMaxRemoteText = 128;
constexpr int64_t kMaxHits = 256;

template <class T>
T load(std::span<const uint8_t> bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

bool flagAt(std::span<const uint8_t> bytes, size_t offset) { return bytes[offset] != 0; }

struct RemoteText {
  uint64_t ptr;
  int64_t len;
};

RemoteText textAt(std::span<const uint8_t> bytes, size_t offset) {
  return {load<uint64_t>(bytes, offset + offsetof(TextRef, ptr)), load<int64_t>(bytes, offset + offsetof(TextRef, len))};
}

template <class T>
std::span<const uint8_t> bytesOf(const T& v) {
  return {reinterpret_cast<const uint8_t*>(&v), sizeof v};
}

// The region of the record at `at`, with its id already read.
Hit hitOf(std::span<const uint8_t> b, size_t at, std::string id) {
  return Hit{std::move(id),
             load<int32_t>(b, at + offsetof(HitRecord, Left)),
             load<int32_t>(b, at + offsetof(HitRecord, Top)),
             load<int32_t>(b, at + offsetof(HitRecord, Right)),
             load<int32_t>(b, at + offsetof(HitRecord, Bottom)),
             flagAt(b, at + offsetof(HitRecord, enabled))};
}

Rect rectOf(const Hit& h) { return {h.Left, h.Top, h.Right, h.Bottom}; }

// The core's logical canvas on its client area: one uniform scale, never below the smallest, and
// centred.
struct CanvasOnClient {
  double scale, left, top;
  Point at(double x, double y) const {
    return {int32_t(std::llround(x * scale + left)), int32_t(std::llround(y * scale + top))};
  }
};

CanvasOnClient canvasOnClient(Rect client, bool fullscreen) {
  const CanvasSize canvas = logicalSize(fullscreen);
  const double w = double(client.Right) - client.Left, h = double(client.Bottom) - client.Top;
  const double s = fitScale(w, h, canvas);
  return {s, (w - canvas.w * s) * 0.5, (h - canvas.h * s) * 0.5};
}

// The countdown's byte ranges inside the state record besides its mode: what a tab change clears
// and a put-back writes again. The settings between them are left alone.
struct ByteRange {
  size_t first, end;
};
using Record = qv::State;
constexpr ByteRange kCountdownRanges[] = {
    {offsetof(Record, Days), offsetof(Record, PreviewRemaining) + sizeof(int64_t)},
    {offsetof(Record, Started), offsetof(Record, Running) + sizeof(bool)},
    {offsetof(Record, EndAt), offsetof(Record, PausedRemaining) + sizeof(int64_t)},
    {offsetof(Record, ReminderSent), offsetof(Record, ReminderSent) + sizeof(bool)},
};

// A copy of the countdown holds the shared record from the state record to the last draft, then
// the date draft's text.
constexpr size_t kCopyFirst = offsetof(CoreShared, st), kCopyEnd = offsetof(CoreShared, ssDraft) + sizeof(int64_t);

}  // namespace

CoreBridge::CoreBridge(ProcessCalls calls, void* hwnd, uint32_t pid, void* process, uint64_t base, uint64_t sharedRva)
    : Hwnd(hwnd), PID(pid), Process(process), Base(base), calls_(std::move(calls)), sharedRva_(sharedRva) {}

CoreBridge::~CoreBridge() { Close(); }

// [SECTION] Memory primitives

Result<std::vector<uint8_t>> CoreBridge::read(uint64_t address, int64_t count) const {
  if (count < 1 || count > kMaxReadBytes) return fail("非法读取长度");
  std::vector<uint8_t> out(size_t(count), 0);
  const Result<size_t> n = calls_.read(Process, address, out.data(), out.size());
  const auto context = [&] {
    return strf("ReadProcessMemory(%llx,%lld)", static_cast<unsigned long long>(address), static_cast<long long>(count));
  };
  if (!n) return std::unexpected(wrapError(context(), n.error()));
  if (*n != out.size()) return std::unexpected(wrapError(context(), Error(strf("%llu bytes copied", static_cast<unsigned long long>(*n)))));
  return out;
}

Status CoreBridge::write(uint64_t address, std::span<const uint8_t> bytes) const {
  if (bytes.empty()) return {};
  const Result<size_t> n = calls_.write(Process, address, bytes.data(), bytes.size());
  const auto context = [&] {
    return strf("WriteProcessMemory(%llx,%llu)", static_cast<unsigned long long>(address),
                static_cast<unsigned long long>(bytes.size()));
  };
  if (!n) return std::unexpected(wrapError(context(), n.error()));
  if (*n != bytes.size()) return std::unexpected(wrapError(context(), Error(strf("%llu bytes written", static_cast<unsigned long long>(*n)))));
  return {};
}

Result<std::string> CoreBridge::readString(uint64_t ptr, int64_t len) const {
  if (ptr == 0 || len == 0) return std::string();
  // A negative length counts as too long.
  if (uint64_t(len) > uint64_t(kMaxRemoteText)) return fail(strf("远程字符串过长: %lld", static_cast<long long>(len)));
  auto bytes = read(ptr, len);
  if (!bytes) return std::unexpected(bytes.error());
  return std::string(bytes->begin(), bytes->end());
}

void CoreBridge::Close() {
  if (!Process) return;
  calls_.close(Process);
  Process = nullptr;
}

// [SECTION] Snapshot and regions

Result<CoreState> CoreBridge::State() const {
  auto bytes = read(shared(offsetof(CoreShared, st)), sizeof(Record));
  if (!bytes) return std::unexpected(bytes.error());
  const std::span<const uint8_t> b = *bytes;

  CoreState s;
  // The core keeps any text as its mode, longer ones than the host reads too: a text that cannot
  // be read is no mode word the host knows, as an unknown one is, and the rest of the record
  // still holds. The override is informative only. Either reads as empty then.
  const RemoteText mode = textAt(b, offsetof(Record, Mode));
  s.Mode = readString(mode.ptr, mode.len).value_or(std::string());
  const RemoteText over = textAt(b, offsetof(Record, VersionOverride));
  s.VersionOverride = readString(over.ptr, over.len).value_or(std::string());

  s.Days = load<int64_t>(b, offsetof(Record, Days));
  s.Hours = load<int64_t>(b, offsetof(Record, Hours));
  s.TotalMs = load<int64_t>(b, offsetof(Record, TotalMs));
  s.PreciseTarget = load<int64_t>(b, offsetof(Record, PreciseTarget));
  s.PreviewRemaining = load<int64_t>(b, offsetof(Record, PreviewRemaining));
  s.Started = flagAt(b, offsetof(Record, Started));
  s.Running = flagAt(b, offsetof(Record, Running));
  s.EndAt = load<int64_t>(b, offsetof(Record, EndAt));
  s.StartAt = load<int64_t>(b, offsetof(Record, StartAt));
  s.PausedRemaining = load<int64_t>(b, offsetof(Record, PausedRemaining));
  s.Reminder = load<int64_t>(b, offsetof(Record, Reminder));
  s.AutoStart = flagAt(b, offsetof(Record, AutoStart));
  s.ReminderSent = flagAt(b, offsetof(Record, ReminderSent));
  s.Theme = load<int64_t>(b, offsetof(Record, Theme));
  s.TopMost = flagAt(b, offsetof(Record, TopMost));
  s.MinimizeToTray = flagAt(b, offsetof(Record, MinimizeToTray));
  s.CloseToTray = flagAt(b, offsetof(Record, CloseToTray));
  s.ShowClock = flagAt(b, offsetof(Record, ShowClock));
  s.KeepAwake = flagAt(b, offsetof(Record, KeepAwake));
  s.CustomAccent = load<uint32_t>(b, offsetof(Record, CustomAccent));
  s.CustomHint = load<uint32_t>(b, offsetof(Record, CustomHint));
  s.SettingsVersion = load<int64_t>(b, offsetof(Record, SettingsVersion));
  s.VersionLocked = flagAt(b, offsetof(Record, VersionLocked));
  s.AutoTheme = flagAt(b, offsetof(Record, AutoTheme));
  s.AutoDarkTheme = load<int64_t>(b, offsetof(Record, AutoDarkTheme));
  return s;
}

Result<std::string> CoreBridge::UITab() const {
  auto header = read(shared(offsetof(CoreShared, uiTab)), sizeof(TextRef));
  if (!header) return std::unexpected(header.error());
  const RemoteText tab = textAt(*header, 0);
  return readString(tab.ptr, tab.len);
}

bool CoreBridge::Fullscreen() const {
  const auto b = read(shared(offsetof(CoreShared, fullscreen)), 1);
  return b && (*b)[0] != 0;
}

Result<CoreFile> CoreBridge::File() const {
  constexpr size_t first = offsetof(ExtensionBlock, recordReads), last = offsetof(ExtensionBlock, fileHeld);
  static_assert(last > first);
  const auto b = read(shared(offsetof(CoreShared, ext) + first), int64_t(last - first + 1));
  if (!b) return std::unexpected(b.error());
  return CoreFile{.held = (*b)[last - first] != 0, .reads = (*b)[0]};
}

Result<CoreBridge::HitRecords> CoreBridge::readHitRecords() const {
  auto header = read(shared(offsetof(CoreShared, hits)), sizeof(HitList));
  if (!header) return std::unexpected(header.error());
  HitRecords r;
  r.ptr = load<uint64_t>(*header, offsetof(HitList, ptr));
  const int64_t count = load<int64_t>(*header, offsetof(HitList, len));
  if (r.ptr == 0 || count == 0) return r;
  if (uint64_t(count) > uint64_t(kMaxHits)) return fail(strf("非法 hit 数量: %lld", static_cast<long long>(count)));
  auto bytes = read(r.ptr, count * int64_t(sizeof(HitRecord)));
  if (!bytes) return std::unexpected(bytes.error());
  r.bytes = std::move(*bytes);
  return r;
}

Result<std::vector<Hit>> CoreBridge::Hits() const {
  auto records = readHitRecords();
  if (!records) return std::unexpected(records.error());
  std::vector<Hit> out;
  const std::span<const uint8_t> b = records->bytes;
  for (size_t at = 0; at < b.size(); at += sizeof(HitRecord)) {
    const RemoteText idText = textAt(b, at + offsetof(HitRecord, id));
    // The core may have replaced the list since its header was read: skip what cannot be read.
    auto id = readString(idText.ptr, idText.len);
    if (!id) continue;
    out.push_back(hitOf(b, at, std::move(*id)));
  }
  return out;
}

std::optional<CoreBridge::FoundHit> CoreBridge::findHit(std::string_view id) const {
  const auto records = readHitRecords();
  if (!records) return std::nullopt;
  const std::span<const uint8_t> b = records->bytes;
  for (size_t at = 0; at < b.size(); at += sizeof(HitRecord)) {
    const RemoteText idText = textAt(b, at + offsetof(HitRecord, id));
    auto text = readString(idText.ptr, idText.len);
    if (!text || *text != id) continue;
    return FoundHit{hitOf(b, at, std::move(*text)), records->ptr + at + offsetof(HitRecord, enabled)};
  }
  return std::nullopt;
}

std::optional<CoreBridge::FoundHit> CoreBridge::awaitHit(std::string_view id, bool enabled) const {
  const int64_t deadline = calls_.steadyMs() + kRegionWaitMs;
  for (;;) {
    auto found = findHit(id);
    if (found && (found->hit.Enabled || !enabled)) return found;
    if (calls_.steadyMs() >= deadline) return std::nullopt;
    calls_.pause(kRegionPollMs);
  }
}

std::optional<Hit> CoreBridge::hit(std::string_view id) const {
  auto found = findHit(id);
  if (!found) return std::nullopt;
  return std::move(found->hit);
}

Point CoreBridge::logicalToClient(double x, double y) const {
  return canvasOnClient(calls_.clientRect(Hwnd), Fullscreen()).at(x, y);
}

std::optional<Rect> CoreBridge::HitClientRect(std::string_view id) const {
  const auto h = hit(id);
  if (!h) return std::nullopt;
  const CanvasOnClient canvas = canvasOnClient(calls_.clientRect(Hwnd), Fullscreen());
  const Point lt = canvas.at(h->Left, h->Top), rb = canvas.at(h->Right, h->Bottom);
  return Rect{lt.X, lt.Y, rb.X, rb.Y};
}

// [SECTION] Remote commands

bool CoreBridge::Shows(std::string_view id) const { return awaitHit(id, false).has_value(); }

bool CoreBridge::ClickHit(std::string_view id) const {
  const auto found = awaitHit(id, true);
  if (!found) return false;
  return clickHitRect(rectOf(found->hit));
}

bool CoreBridge::clickHitRect(const Rect& logical) const {
  constexpr uint32_t kButtonDown = 0x0201, kButtonUp = 0x0202;
  constexpr uint64_t kLeftButtonHeld = 1;
  // 32-bit sums that wrap, as the core's coordinates are 32-bit.
  const auto sum = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
  const Point p = logicalToClient(sum(logical.Left, logical.Right) * 0.5, sum(logical.Top, logical.Bottom) * 0.5);
  const uint64_t lParam = uint64_t(uint32_t(p.Y) & 0xFFFF) << 16 | (uint32_t(p.X) & 0xFFFF);
  // A button down the core did not take in time may still reach it once it answers again; no
  // button up follows it, so it never completes a press.
  return calls_.send(Hwnd, kButtonDown, kLeftButtonHeld, lParam) && calls_.send(Hwnd, kButtonUp, 0, lParam);
}

bool CoreBridge::ClickHitForced(std::string_view id) const {
  if (!calls_.redraw(Hwnd)) return false;
  const auto found = awaitHit(id, false);
  if (!found) return false;
  if (!found->hit.Enabled) {
    const uint8_t enabled = 1;
    if (!write(found->enabledAt, bytesOf(enabled))) return false;
  }
  return clickHitRect(rectOf(found->hit)) && calls_.redraw(Hwnd);
}

Status CoreBridge::ClearTimingSelections(std::string_view tab) const {
  if (tab != kModeDay && tab != kModeHour && tab != kModePrecise) return {};
  const auto header = read(shared(offsetof(CoreShared, uiTab)), sizeof(TextRef));
  if (!header) return std::unexpected(header.error());
  // The core's selected tab becomes the mode: the header points to a text that never dies.
  const size_t st = offsetof(CoreShared, st);
  if (auto s = write(shared(st + offsetof(Record, Mode)), *header); !s) return s;
  for (const ByteRange& r : kCountdownRanges)
    if (auto s = writeZeros(st + r.first, r.end - r.first); !s) return s;
  for (const size_t draft : {offsetof(CoreShared, dayDraft), offsetof(CoreShared, hourDraft),
                             offsetof(CoreShared, hhDraft), offsetof(CoreShared, mmDraft), offsetof(CoreShared, ssDraft)})
    if (auto s = writeInt64(shared(draft), 0); !s) return s;
  if (!calls_.redraw(Hwnd)) return fail(kCoreSilentText);
  return {};
}

Result<CountdownCopy> CoreBridge::CopyCountdown() const {
  Result<CoreState> state = State();
  if (!state) return std::unexpected(state.error());
  auto bytes = read(shared(kCopyFirst), int64_t(kCopyEnd - kCopyFirst));
  if (!bytes) return std::unexpected(bytes.error());
  const RemoteText draft = textAt(*bytes, offsetof(CoreShared, dateDraft) - kCopyFirst);
  if (draft.len < 0 || uint64_t(draft.len) > kDateDraftCapacity) return fail(strf("非法日期草稿长度: %lld", static_cast<long long>(draft.len)));
  if (draft.ptr != 0 && draft.len > 0) {
    const auto text = read(draft.ptr, draft.len);
    if (!text) return std::unexpected(text.error());
    bytes->insert(bytes->end(), text->begin(), text->end());
  }
  return CountdownCopy{std::move(*state), std::move(*bytes)};
}

Status CoreBridge::RestoreCountdown(const CountdownCopy& copy) const {
  const std::span<const uint8_t> b = copy.memory;
  if (b.size() < kCopyEnd - kCopyFirst) return fail("倒计时副本不完整");
  const auto put = [&](size_t offset, size_t count) { return write(shared(offset), b.subspan(offset - kCopyFirst, count)); };
  const size_t st = offsetof(CoreShared, st);
  if (auto s = put(st + offsetof(Record, Mode), sizeof(TextRef)); !s) return s;
  for (const ByteRange& r : kCountdownRanges)
    if (auto s = put(st + r.first, r.end - r.first); !s) return s;
  if (auto s = put(offsetof(CoreShared, uiTab), sizeof(TextRef)); !s) return s;
  // The date draft's text before the header that gives its length.
  const RemoteText draft = textAt(b, offsetof(CoreShared, dateDraft) - kCopyFirst);
  if (draft.ptr != 0 && draft.len > 0)
    if (auto s = write(draft.ptr, b.subspan(kCopyEnd - kCopyFirst)); !s) return s;
  if (auto s = put(offsetof(CoreShared, dateDraft), sizeof(TextRef)); !s) return s;
  if (auto s = put(offsetof(CoreShared, dayDraft), kCopyEnd - offsetof(CoreShared, dayDraft)); !s) return s;
  // The core's own reset stored what it did: the core stores the record again, once it answers.
  const uint8_t raised = 1;
  if (auto s = write(shared(offsetof(CoreShared, ext) + offsetof(ExtensionBlock, storeRequest)), bytesOf(raised)); !s)
    return s;
  (void)calls_.redraw(Hwnd);
  const Result<CoreState> now = State();
  if (!now) return std::unexpected(now.error());
  return sameCountdown(*now, copy.state) ? Status{} : fail("倒计时没有恢复");
}

Status CoreBridge::SetPreciseDraftAt(int64_t instantMs) const {
  const auto header = read(shared(offsetof(CoreShared, dateDraft)), sizeof(TextRef));
  if (!header) return std::unexpected(header.error());
  const RemoteText draft = textAt(*header, 0);
  const LocalTime t = toLocal(instantMs);
  const std::string date = formatDate(t);
  static_assert(kDateDraftCapacity >= std::size("YYYY-MM-DD") - 1, "the draft buffer holds a date");
  // The buffer is the core's own and never moves; only a missing one is refused. Its length
  // is set too, so a draft of any previous length becomes exactly the date.
  if (draft.ptr == 0)
    return fail(strf("dateDraft storage unavailable: ptr=%llx len=%lld", static_cast<unsigned long long>(draft.ptr),
                     static_cast<long long>(draft.len)));
  if (auto s = write(draft.ptr, {reinterpret_cast<const uint8_t*>(date.data()), date.size()}); !s) return s;
  const size_t lenAt = offsetof(CoreShared, dateDraft) + offsetof(TextRef, len);
  if (auto s = writeInt64(shared(lenAt), int64_t(date.size())); !s) return s;
  if (auto s = writeInt64(shared(offsetof(CoreShared, hhDraft)), t.hour); !s) return s;
  if (auto s = writeInt64(shared(offsetof(CoreShared, mmDraft)), t.minute); !s) return s;
  return writeInt64(shared(offsetof(CoreShared, ssDraft)), t.second);
}

Status CoreBridge::SetPreciseTarget(int64_t instantMs, int64_t remainingMs) const {
  const size_t st = offsetof(CoreShared, st);
  // The deadline last: the start counts from it, the other two are what the page shows until then.
  for (const size_t field : {offsetof(Record, TotalMs), offsetof(Record, PreviewRemaining)})
    if (auto s = writeInt64(shared(st + field), remainingMs); !s) return s;
  return writeInt64(shared(st + offsetof(Record, PreciseTarget)), instantMs);
}

bool CoreBridge::ConsumeCompactRequest() const {
  return consumeRequest(offsetof(CoreShared, ext) + offsetof(ExtensionBlock, compactRequest)) != 0;
}

bool CoreBridge::ConsumeDatePlannerRequest() const {
  return consumeRequest(offsetof(CoreShared, ext) + offsetof(ExtensionBlock, datePlannerRequest)) != 0;
}

int64_t CoreBridge::ConsumeSnoozeRequest() const {
  return consumeRequest(offsetof(CoreShared, ext) + offsetof(ExtensionBlock, snoozeRequest));
}

// [SECTION] Helpers

Status CoreBridge::writeZeros(size_t offset, size_t count) const {
  const std::vector<uint8_t> zeros(count, 0);
  return write(shared(offset), zeros);
}

Status CoreBridge::writeInt64(uint64_t address, int64_t value) const { return write(address, bytesOf(value)); }

// Whether it painted shows in the frame the next click waits for.
void CoreBridge::Repaint() const { (void)calls_.redraw(Hwnd); }

bool CoreBridge::Answers() const {
  constexpr uint32_t kNoMessage = 0;  // handled by every window without an effect
  return calls_.send(Hwnd, kNoMessage, 0, 0);
}

uint8_t CoreBridge::consumeRequest(size_t offset) const {
  const auto b = read(shared(offset), 1);
  if (!b || (*b)[0] == 0) return 0;
  // A failed clearing write leaves the request raised: it comes again at the next poll.
  const uint8_t cleared = 0;
  (void)write(shared(offset), bytesOf(cleared));
  return (*b)[0];
}

}  // namespace qv::host
