// The countdown at a glance, for a person who does not look at the window: the taskbar button's
// progress, the notification-area icon as a progress ring and its tooltip. Computed from st on
// every tick; only what changed is handed to the window (through the seam).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/countdown_text.h"
#include "core/model/seam.h"
#include "draw/basics.h"

namespace qv {

// The longest tooltip the notification area holds, in UTF-16 units.
inline constexpr size_t kTrayTipUnits = 127;

TaskbarGlance taskbarGlance();
TrayGlance trayGlance();
// The countdown in a few words: "剩余 2天 18:59:56", "已暂停 · 剩余 …", "已结束", or "尚未开始"
// while none is started.
std::string runStatusText();
// "Quorvell", then on a second line while a countdown is started the goal title and
// runStatusText.
std::string trayTooltip();
// "Quorvell", a line end, the title, " · " and the status; a title too long is cut with "…" so
// the whole fits kTrayTipUnits, never inside a character.
std::string tooltipText(std::string_view title, std::string_view status);

// ---- The notification-area icon's callbacks and menu ----

// What a callback of the icon (shell version 4: the event in the low word of lParam, the anchor in
// wParam) asks for: the window shown for a click, Enter or Space on the icon, or a click on its
// balloon; the menu for a right click, Shift+F10 or the menu key.
enum class TrayRequest : uint8_t { None, Show, Menu };
TrayRequest trayRequest(uint32_t event);
// The anchor the shell gives with a callback, in screen pixels (each half signed): the icon's place
// when a key asked for the menu, the pointer's for a click.
Point trayAnchor(uint64_t wParam);

enum class TrayChoice : uint8_t { None, Show, Quit, Snooze };
struct TrayMenuItem {
  TrayChoice choice;
  std::string_view text;
  uint8_t snoozeMinutes = 0;
};
// "显示窗口" and "退出"; while a finish is shown (the countdown at its end and a host there to carry
// a snooze out) the snooze choices first, as the finish card offers them.
std::vector<TrayMenuItem> trayMenu(bool finishShown);

// Hands the taskbar progress, the ring and the tooltip to the window when they changed since the
// last time: the ring only when it moves by at least a pixel at the icon's size.
void updateGlance();

// What updateGlance handed over last; reset when the window is made again.
struct GlanceShown {
  bool valid = false;
  TaskbarGlance taskbar;
  bool ring = false;
  int64_t ringStep = -1;
  Color accent = 0, face = 0;
  int32_t iconSize = 0;
  std::string tooltip;
};
inline GlanceShown glanceShown;

// The ring drawn at `size` pixels: the number of steps (one per pixel along its middle) and the
// step a fraction fills.
int64_t ringSteps(int32_t size);
int64_t ringStep(double fraction, int32_t size);

// Colour of the part of the ring not yet filled: neutral on light and dark taskbars alike.
inline constexpr Color kRingTrack = rgb(128, 128, 128);

// The dial as an icon's two bitmaps, size × size, rows from the top: the ring filled clockwise
// from twelve o'clock, the face inside it opaque, so no shell ever shows what lay under the icon
// through it.
struct RingIcon {
  // Each pixel 0xAARRGGBB with straight alpha, as an icon's 32-bit colour bitmap takes it: the
  // colour is the covered samples' own, not multiplied by the covered share that the alpha holds.
  std::vector<uint32_t> colour;
  // The AND mask, which Windows still uses (drawing the mask alone, shadows, some taskbar paths):
  // one bit a pixel from the most significant, rows padded to 16 bits as a monochrome bitmap's
  // are; 0 where the colour has any alpha, 1 where it is fully transparent.
  std::vector<uint8_t> mask;
};
RingIcon ringIcon(int32_t size, double fraction, Color accent, Color track, Color face);

// Bytes in one row of a size-pixel-wide monochrome bitmap.
int32_t maskStride(int32_t size);

}  // namespace qv
