// The host's handle on the running core: reads and writes of the core process's memory at the
// places of the shared record, the snapshot and region list built on them, and the remote
// commands. The platform calls sit behind ProcessCalls, so everything here is portable.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "host/bridge/core_control.h"
#include "host/model/core_state.h"

namespace qv::host {

// The platform calls the bridge makes. Handles are passed in, so a closed bridge hands the
// platform a null handle and fails the way the platform fails. Unset members fail or do nothing.
struct ProcessCalls {
  // Bytes transferred, or the platform's error.
  std::function<Result<size_t>(void* process, uint64_t address, void* out, size_t size)> read =
      [](void*, uint64_t, void*, size_t) -> Result<size_t> { return fail("no process access"); };
  std::function<Result<size_t>(void* process, uint64_t address, const void* data, size_t size)> write =
      [](void*, uint64_t, const void*, size_t) -> Result<size_t> { return fail("no process access"); };
  // Delivered synchronously, within a bound: true once the core has handled the message, false
  // when it did not answer in time (a core that hangs never holds the host).
  std::function<bool(void* window, uint32_t message, uint64_t wParam, uint64_t lParam)> send =
      [](void*, uint32_t, uint64_t, uint64_t) { return false; };
  // Makes the core paint at once, which rebuilds its region list; bounded and answered as `send`.
  std::function<bool(void* window)> redraw = [](void*) { return false; };
  // The window's client rectangle; zero when it cannot be read.
  std::function<Rect(void* window)> clientRect = [](void*) { return Rect{}; };
  // Gives the core time to paint before its region list is read again.
  std::function<void(int32_t ms)> pause = [](int32_t) {};
  // Milliseconds on a steady clock, for the bounds of waits.
  std::function<int64_t()> steadyMs = [] {
    using namespace std::chrono;
    return int64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  std::function<void(void* process)> close = [](void*) {};
};

// How long a click waits for the core to publish a frame that holds its region, and how often it
// looks. The bound is kept on the steady clock, with one last look once it has passed: a pause
// often lasts longer than asked (10 ms is about 15.6 ms on Windows), so counting pauses would
// stretch the wait, with the host's windows frozen meanwhile.
inline constexpr int32_t kRegionWaitMs = 1000, kRegionPollMs = 10;

class CoreBridge final : public CoreControl {
 public:
  // `sharedRva` is the image-relative address of the core's shared record in the embedded
  // core build; every variable lies at Base + sharedRva + its offset in that record.
  CoreBridge(ProcessCalls calls, void* hwnd, uint32_t pid, void* process, uint64_t base, uint64_t sharedRva);
  ~CoreBridge();
  CoreBridge(const CoreBridge&) = delete;
  CoreBridge& operator=(const CoreBridge&) = delete;

  void* Hwnd;
  uint32_t PID;
  void* Process;  // null after Close
  uint64_t Base;  // load address of the core's image

  // ---- Memory primitives: all-or-nothing, fresh on every use ----
  Result<std::vector<uint8_t>> read(uint64_t address, int64_t count) const;
  Status write(uint64_t address, std::span<const uint8_t> bytes) const;
  Result<std::string> readString(uint64_t ptr, int64_t len) const;
  void Close();

  // ---- Snapshot and regions ----
  Result<CoreState> State() const override;
  Result<std::string> UITab() const override;
  bool Fullscreen() const override;
  Result<CoreFile> File() const override;
  Result<std::vector<Hit>> Hits() const;
  // The first readable region of the published frame with this id.
  std::optional<Hit> hit(std::string_view id) const;
  Point logicalToClient(double x, double y) const;
  std::optional<Rect> HitClientRect(std::string_view id) const override;

  // ---- Remote commands ----
  // Both clicks wait, bounded, for a published frame that holds the region (enabled, for the
  // plain one): a command that follows a page change needs the frame the core paints after it,
  // and a repaint request does not wait for another process to paint.
  bool Shows(std::string_view id) const override;
  bool ClickHit(std::string_view id) const override;
  // False when the core did not take the press; a press it did not take down is not let go.
  bool clickHitRect(const Rect& logical) const;
  bool ClickHitForced(std::string_view id) const override;
  Status ClearTimingSelections(std::string_view tab) const override;
  // `instantMs` is taken in local time: its date becomes the core's date draft (YYYY-MM-DD)
  // and its hour, minute and second the time drafts.
  Status SetPreciseDraftAt(int64_t instantMs) const override;
  Result<CountdownCopy> CopyCountdown() const override;
  Status RestoreCountdown(const CountdownCopy& copy) const override;
  Status SetPreciseTarget(int64_t instantMs, int64_t remainingMs) const override;
  bool ConsumeCompactRequest() const override;
  bool ConsumeDatePlannerRequest() const override;
  int64_t ConsumeSnoozeRequest() const override;
  void Repaint() const override;
  bool Answers() const override;

 private:
  // Address in the core of the shared record's byte at `offset`.
  uint64_t shared(size_t offset) const { return Base + sharedRva_ + offset; }
  // The raw records of the core's region list; none when it has not painted yet.
  struct HitRecords {
    uint64_t ptr = 0;
    std::vector<uint8_t> bytes;
  };
  Result<HitRecords> readHitRecords() const;
  // A region of the published frame and the address of its enabled byte in the core.
  struct FoundHit {
    Hit hit;
    uint64_t enabledAt = 0;
  };
  std::optional<FoundHit> findHit(std::string_view id) const;
  // Reads the published frame until it holds the region, enabled when `enabled`, pausing between
  // reads until kRegionWaitMs have passed on the steady clock.
  std::optional<FoundHit> awaitHit(std::string_view id, bool enabled) const;
  Status writeZeros(size_t offset, size_t count) const;
  Status writeInt64(uint64_t address, int64_t value) const;
  // The request byte at `offset`, cleared when it was raised; 0 for none.
  uint8_t consumeRequest(size_t offset) const;

  ProcessCalls calls_;
  uint64_t sharedRva_;
};

}  // namespace qv::host
