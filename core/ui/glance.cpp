/*
 * Works out from st what the taskbar button, the tray icon and its tooltip should show, and hands
 * the window just the parts that changed. updateGlance drives this: it computes the new values,
 * compares them with glanceShown and then records them there. ringStep turns a fraction into whole
 * steps for both that comparison and ringIcon, so the two agree on when the ring moves. The last
 * functions interpret the icon's callbacks and build its menu.
 */
#include "core/ui/glance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/utf.h"
#include "contract/names.h"
#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/model/titles.h"

namespace qv {
namespace {

constexpr std::string_view kProgramName = "Quorvell";
constexpr std::string_view kSeparator = " · ";
constexpr std::u16string_view kEllipsis = u"…";

// The run's elapsed milliseconds as the window shows them, in whole seconds left, and its total;
// a run without a total counts as not begun.
std::pair<uint64_t, uint64_t> elapsedOfTotal() {
  // The total of 1 keeps the division in trayGlance defined.
  if (st.TotalMs <= 0) return {0, 1};
  // The cap keeps the elapsed time from going below zero and wrapping when made unsigned. With a
  // total of 90500 ms and 91 seconds left, 91000 is cut to 90500 and the elapsed time is 0.
  const int64_t left = std::min(satMul(remainingSeconds(), 1000), st.TotalMs);
  return {uint64_t(st.TotalMs - left), uint64_t(st.TotalMs)};
}

// The ring's geometry at `size` pixels: outer and inner radius around the centre.
struct RingShape {
  double centre, outer, inner;
};
RingShape ringShape(int32_t size) {
  const double half = size / 2.0;
  // At 16 pixels the width is 3.04, giving an outer radius of 7.5 and an inner one of 4.46. The
  // minimum of 2 takes effect at 10 pixels and below.
  const double width = std::max(2.0, size * 0.19);
  return {half, half - 0.5, half - 0.5 - width};
}

}  // namespace

TaskbarGlance taskbarGlance() {
  const auto [elapsed, total] = elapsedOfTotal();
  switch (runState()) {
    case RunState::Idle: return {};
    case RunState::Running: return {TaskbarState::Running, elapsed, total};
    case RunState::Paused: return {TaskbarState::Paused, elapsed, total};
    case RunState::Finished: return {TaskbarState::Finished, total, total};
  }
  return {};
}

TrayGlance trayGlance() {
  if (!st.Started) return {};
  const auto [elapsed, total] = elapsedOfTotal();
  // A finished run is set to exactly 1.0, because ringStep rounds down and anything less would
  // leave a gap in the ring.
  const double fraction = runState() == RunState::Finished ? 1.0 : double(elapsed) / double(total);
  const Palette p = palette(st);
  return {true, fraction, p.accent, p.panel};
}

std::string runStatusText() {
  const RunState state = runState();
  return state == RunState::Idle ? "尚未开始" : countdownStatus(state, remainingSeconds());
}

std::string trayTooltip() {
  if (runState() == RunState::Idle) return std::string(kProgramName);
  return tooltipText(autoTitle(), runStatusText());
}

std::string tooltipText(std::string_view title, std::string_view status) {
  const std::u16string head = utf8ToUtf16(std::string(kProgramName) + "\n").value_or(u"");
  const std::u16string tail = utf8ToUtf16(std::string(kSeparator) + std::string(status)).value_or(u"");
  // A title that cannot be converted counts as empty, and the rest of the tooltip is still built.
  std::u16string middle = utf8ToUtf16(title).value_or(u"");
  // The program name and the status are kept whole and the title gets what is left. With the
  // status "已结束" the head takes 9 units and the tail 6, leaving 112. The inner min stops the
  // unsigned subtraction from wrapping.
  const size_t room = kTrayTipUnits - std::min(kTrayTipUnits, head.size() + tail.size());
  if (middle.size() > room) {
    size_t keep = room - std::min(room, kEllipsis.size());
    // A character outside the basic plane takes two units. If the cut falls between them, the
    // first half is dropped as well, so a cut at 111 becomes 110.
    if (keep > 0 && middle[keep - 1] >= 0xD800 && middle[keep - 1] <= 0xDBFF) --keep;
    middle = middle.substr(0, keep) + std::u16string(kEllipsis);
  }
  return utf16ToUtf8(head + middle + tail);
}

int64_t ringSteps(int32_t size) {
  const RingShape r = ringShape(size);
  // The length of the circle midway between the two radii: at 16 pixels, pi * (7.5 + 4.46) is
  // about 37.6, so 38 steps. At least 1, since ringIcon divides by it.
  return std::max<int64_t>(1, std::llround(std::numbers::pi * (r.outer + r.inner)));
}

int64_t ringStep(double fraction, int32_t size) {
  const int64_t steps = ringSteps(size);
  // Rounding down means a step fills once it is fully reached: of 38 steps, 0.5 gives 19 and 0.99
  // gives 37.
  return std::clamp<int64_t>(int64_t(std::floor(std::clamp(fraction, 0.0, 1.0) * double(steps))), 0, steps);
}

int32_t maskStride(int32_t size) {
  constexpr int32_t kRowBits = 16;
  // Rounds up to whole 16-bit units: 16 pixels take 2 bytes, 17 take 4.
  return (std::max(size, 0) + kRowBits - 1) / kRowBits * (kRowBits / 8);
}

RingIcon ringIcon(int32_t size, double fraction, Color accent, Color track, Color face) {
  const size_t n = size_t(std::max(size, 0));
  // Starts fully transparent, with each mask bit set; the loop changes just the pixels that the
  // disc touches.
  RingIcon icon{std::vector<uint32_t>(n * n, 0), std::vector<uint8_t>(size_t(maskStride(size)) * n, 0xFF)};
  const RingShape r = ringShape(size);
  // The filled part ends at the ring's own step, so the drawing and the redraw rule agree.
  const double filled = double(ringStep(fraction, size)) / double(ringSteps(size));
  constexpr int kSub = 4;  // 4 × 4 samples a pixel
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const double px = x + (sx + 0.5) / kSub - r.centre, py = y + (sy + 0.5) / kSub - r.centre;
          const double d = std::hypot(px, py);
          // Samples outside the disc are left out of the mean, so they lower the alpha without
          // darkening the edge colour.
          if (d > r.outer) continue;
          // Clockwise from twelve o'clock, in turns.
          double turn = std::atan2(px, -py) / (2 * std::numbers::pi);
          // atan2 gives the left half as negative angles: nine o'clock comes out as -0.25 and
          // becomes 0.75.
          if (turn < 0) turn += 1;
          const Channels c = crRGB(d < r.inner ? face : turn < filled ? accent : track);
          sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
          ++covered;
        }
      }
      if (covered == 0) continue;
      // Straight alpha: the colour is the mean of the covered samples, the alpha their share.
      const auto channel = [&](double v) { return uint32_t(std::lround(v / covered)); };
      // With 8 of 16 samples covered the alpha is 127.5, rounded to 128. A single sample still
      // gives 16, so a pixel whose mask bit is cleared below has some alpha.
      icon.colour[size_t(y) * n + size_t(x)] = uint32_t(std::lround(covered * 255.0 / (kSub * kSub))) << 24 |
                                                channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
      // The leftmost pixel is the top bit: x = 10 clears 0x20 in the row's second byte.
      icon.mask[size_t(y) * size_t(maskStride(size)) + size_t(x / 8)] &= uint8_t(~(0x80u >> (x % 8)));
    }
  }
  return icon;
}

void updateGlance() {
  Seam& s = seam();
  GlanceShown& shown = glanceShown;
  const TaskbarGlance taskbar = taskbarGlance();
  if (!shown.valid || taskbar != shown.taskbar) s.setTaskbarProgress(taskbar);

  const TrayGlance tray = trayGlance();
  const int32_t size = s.trayIconSize();
  // Real steps start at 0, so -1 cannot be mistaken for an empty ring.
  const int64_t step = tray.ring ? ringStep(tray.fraction, size) : -1;
  // Colours count only while a ring is shown; a new icon size forces a redraw even at the same
  // step.
  if (!shown.valid || tray.ring != shown.ring || step != shown.ringStep || size != shown.iconSize ||
      (tray.ring && (tray.accent != shown.accent || tray.face != shown.face)))
    s.setTrayIcon(tray);

  std::string tooltip = trayTooltip();
  if (!shown.valid || tooltip != shown.tooltip) s.setTrayTip(tooltip);
  // Recorded after the last comparison, and the tooltip is moved from only once setTrayTip has had
  // it.
  shown = {true, taskbar, tray.ring, step, tray.accent, tray.face, size, std::move(tooltip)};
}

// [SECTION] The notification-area icon's callbacks and menu

TrayRequest trayRequest(uint32_t event) {
  // The shell's version-4 events: NIN_SELECT, NIN_KEYSELECT, NIN_BALLOONUSERCLICK, WM_CONTEXTMENU.
  constexpr uint32_t kSelect = 0x400, kKeySelect = 0x401, kBalloonClick = 0x405, kContextMenu = 0x7B;
  switch (event) {
    case kSelect:
    case kKeySelect:
    case kBalloonClick: return TrayRequest::Show;
    case kContextMenu: return TrayRequest::Menu;
    default: return TrayRequest::None;
  }
}

// The casts keep the sign, which a monitor left of or above the primary one needs: the low words
// 0x0064FFF6 give x = -10, y = 100.
Point trayAnchor(uint64_t wParam) { return {int16_t(wParam & 0xFFFF), int16_t((wParam >> 16) & 0xFFFF)}; }

// Each snooze item carries its own minutes, so one TrayChoice value serves them; the other two
// items keep 0.
std::vector<TrayMenuItem> trayMenu(bool finishShown) {
  std::vector<TrayMenuItem> items;
  if (finishShown)
    for (const SnoozeChoice& c : kSnoozeChoices) items.push_back({TrayChoice::Snooze, c.text, c.minutes});
  items.push_back({TrayChoice::Show, "显示窗口"});
  items.push_back({TrayChoice::Quit, "退出"});
  return items;
}

}  // namespace qv
