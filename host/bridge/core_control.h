// What the host's tick and windows ask of the running core. The bridge does it through the core
// process's memory; the tests of the host's windows give a fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "draw/basics.h"
#include "host/model/core_state.h"

namespace qv::host {

// Screen, client and logical rectangles and points are the drawing kit's.
using qv::Point;
using qv::Rect;

// One clickable region of the core's last frame, in the core's logical coordinates.
struct Hit {
  std::string ID;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Enabled = false;
};

// What the core says of its countdown.json.
struct CoreFile {
  bool held = false;  // another program holds it and the core has not read it yet
  // Counts up by one as the core starts replacing its record and tab with the file's, once the
  // file is let go, and by one more when it is done: odd while it replaces them.
  uint8_t reads = 0;
};

// A copy of the core's countdown taken before a command replaces it, to be put back when the
// command fails half way: the snapshot, and the core's own bytes of it (the mode and tab texts
// are addresses in the core, the drafts its editor's).
struct CountdownCopy {
  CoreState state;
  std::vector<uint8_t> memory;
};

class CoreControl {
 public:
  virtual ~CoreControl() = default;
  virtual Result<CoreState> State() const = 0;
  // The core's selected mode tab.
  virtual Result<std::string> UITab() const = 0;
  virtual bool Fullscreen() const = 0;
  virtual Result<CoreFile> File() const = 0;
  // A region of the core's last frame in the core window's client pixels.
  virtual std::optional<Rect> HitClientRect(std::string_view id) const = 0;
  // The core's frame holds the region, enabled or not; waits, bounded as the clicks do, for a
  // frame that does (the first frame after a start or a page change may not be published yet).
  virtual bool Shows(std::string_view id) const = 0;
  // Clicks an enabled region; false when it is missing or disabled.
  virtual bool ClickHit(std::string_view id) const = 0;
  // Clicks a region even when the core draws it disabled; false when it is missing.
  virtual bool ClickHitForced(std::string_view id) const = 0;
  // The core's selected tab becomes its mode, with the timing fields and drafts cleared.
  virtual Status ClearTimingSelections(std::string_view tab) const = 0;
  virtual Status SetPreciseDraftAt(int64_t instantMs) const = 0;
  virtual Result<CountdownCopy> CopyCountdown() const = 0;
  // Writes the copied countdown, its tab and drafts back over what is there now, and asks the
  // core to store and show them; true once the core's record reads as the copy again.
  virtual Status RestoreCountdown(const CountdownCopy& copy) const = 0;
  // Makes `instantMs` the applied deadline of a core that is not started, with `remainingMs` as
  // the total and the frozen preview, as its apply does but to the instant itself: the drafts hold
  // a local time, which names two instants in the hour the clocks pass twice, and the core takes
  // the earlier.
  virtual Status SetPreciseTarget(int64_t instantMs, int64_t remainingMs) const = 0;
  // True once per request the core raised.
  virtual bool ConsumeCompactRequest() const = 0;
  virtual bool ConsumeDatePlannerRequest() const = 0;
  // The minutes of a snooze the core asked for, once per request; 0 for none.
  virtual int64_t ConsumeSnoozeRequest() const = 0;
  // Makes the core paint at once, which also rebuilds its region list.
  virtual void Repaint() const = 0;
  // The core's window handles a message within the bound every call into it has.
  virtual bool Answers() const = 0;
};

}  // namespace qv::host
