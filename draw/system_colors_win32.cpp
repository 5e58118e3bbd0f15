/*
 * Queries Windows for high contrast and passes the colours, or none, to the process's record.
 */
#include "draw/system_colors_win32.h"

namespace qv {

namespace {
Color sys(int index) { return Color(GetSysColor(index)); }
}  // namespace

std::optional<SystemColors> readHighContrast() {
  HIGHCONTRASTW hc{};
  // Windows checks this size; left at 0, the query fails and reads as off.
  hc.cbSize = sizeof hc;
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) || !(hc.dwFlags & HCF_HIGHCONTRASTON))
    return std::nullopt;
  // Positional: the order must follow SystemColors' members, since a swap would still compile.
  return SystemColors{sys(COLOR_WINDOW),    sys(COLOR_WINDOWTEXT), sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHTTEXT),
                      sys(COLOR_BTNFACE),   sys(COLOR_GRAYTEXT),   sys(COLOR_HOTLIGHT)};
}

bool refreshHighContrast() { return setHighContrast(readHighContrast()); }

}  // namespace qv
