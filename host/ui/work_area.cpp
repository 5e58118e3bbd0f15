/*
 * Computes a window's corrected rectangle from plain numbers: it scales the limits, rejects
 * unusable sizes, shrinks, then shifts.
 */
#include "host/ui/work_area.h"

#include <algorithm>

#include "draw/dpi.h"

namespace qv::host {
namespace {

constexpr int32_t kMargin = 12;
constexpr int32_t kMinAvailableWidth = 640;
constexpr int32_t kMinAvailableHeight = 480;

}  // namespace

std::optional<Rect> fitToWorkArea(const Rect& window, const Rect& work, int32_t dpi) {
  const int32_t margin = scaleForDpi(kMargin, dpi);
  const int32_t availableW = work.width() - 2 * margin, availableH = work.height() - 2 * margin;
  if (availableW < scaleForDpi(kMinAvailableWidth, dpi) || availableH < scaleForDpi(kMinAvailableHeight, dpi))
    return std::nullopt;
  if (window.width() <= 0 || window.height() <= 0) return std::nullopt;
  const int32_t w = std::min(window.width(), availableW), h = std::min(window.height(), availableH);
  // As w is at most availableW, the right limit never falls left of the left one. At 96 DPI, with
  // work from 0 to 1920, a window 800 wide at 1800 moves to 1108.
  const int32_t x = std::min(std::max(window.Left, work.Left + margin), work.Right - w - margin);
  const int32_t y = std::min(std::max(window.Top, work.Top + margin), work.Bottom - h - margin);
  const Rect fitted{x, y, x + w, y + h};
  if (fitted == window) return std::nullopt;
  return fitted;
}

}  // namespace qv::host
