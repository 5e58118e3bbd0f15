// The host's handle on the running core: reads and writes of the core process's memory at the
// places of the shared record, the snapshot and region list built on them, and the remote
// commands. The platform calls sit behind ProcessCalls, so everything here is portable.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "host/model/core_state.h"

namespace qv::host {

struct Rect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int32_t X = 0, Y = 0;
  bool operator==(const Point&) const = default;
};

// One clickable region of the core's last frame, in the core's logical coordinates.
struct Hit {
  std::string ID;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Enabled = false;
};

// The platform calls the bridge makes. Handles are passed in, so a closed bridge hands the
// platform a null handle and fails the way the platform fails. Unset members fail or do nothing.
struct ProcessCalls {
  // Bytes transferred, or the platform's error.
  std::function<Result<size_t>(void* process, uint64_t address, void* out, size_t size)> read =
      [](void*, uint64_t, void*, size_t) -> Result<size_t> { return fail("no process access"); };
  std::function<Result<size_t>(void* process, uint64_t address, const void* data, size_t size)> write =
      [](void*, uint64_t, const void*, size_t) -> Result<size_t> { return fail("no process access"); };
  // Delivered synchronously: returns once the core has handled the message.
  std::function<void(void* window, uint32_t message, uint64_t wParam, uint64_t lParam)> send =
      [](void*, uint32_t, uint64_t, uint64_t) {};
  // Makes the core paint at once, which rebuilds its region list.
  std::function<void(void* window)> redraw = [](void*) {};
  // The window's client rectangle; zero when it cannot be read.
  std::function<Rect(void* window)> clientRect = [](void*) { return Rect{}; };
  std::function<void(void* process)> close = [](void*) {};
};

class CoreBridge {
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
  Result<CoreState> State() const;
  Result<std::string> UITab() const;
  bool Fullscreen() const;
  Result<std::vector<Hit>> Hits() const;
  std::optional<Hit> hit(std::string_view id) const;
  Point logicalToClient(double x, double y) const;
  std::optional<Rect> HitClientRect(std::string_view id) const;

  // ---- Remote commands ----
  bool ClickHit(std::string_view id) const;
  bool clickHitRect(const Rect& logical) const;
  bool ClickHitForced(std::string_view id) const;
  Status ClearTimingSelections(std::string_view tab) const;
  // `instantMs` is taken in local time: its date becomes the core's date draft (YYYY-MM-DD)
  // and its hour, minute and second the time drafts.
  Status SetPreciseDraftAt(int64_t instantMs) const;
  bool ConsumeCompactRequest() const;
  bool ConsumeDatePlannerRequest() const;

 private:
  // Address in the core of the shared record's byte at `offset`.
  uint64_t shared(size_t offset) const { return Base + sharedRva_ + offset; }
  // The raw records of the core's region list; none when it has not painted yet.
  struct HitRecords {
    uint64_t ptr = 0;
    std::vector<uint8_t> bytes;
  };
  Result<HitRecords> readHitRecords() const;
  Status writeZeros(size_t offset, size_t count) const;
  Status writeInt64(uint64_t address, int64_t value) const;
  void repaint() const;
  bool consumeFlag(size_t offset) const;

  ProcessCalls calls_;
  uint64_t sharedRva_;
};

}  // namespace qv::host
