// Geometry of the countdown panel, derived from the rectangle it is given.
#pragma once

#include <array>

#include "draw/basics.h"

namespace qv {

struct CountdownPanelLayout {
  int32_t boxWidth = 0;
  std::array<Rect, 4> boxes{};    // days, hours, minutes, seconds
  std::array<Rect, 4> numbers{};  // each box's number text
  std::array<Rect, 4> bars{};     // accent bar under each box's caption
  Rect title, pill;               // pill: normal panel only
  Rect progress, infoCards;
};
CountdownPanelLayout countdownPanelLayout(Rect r, bool hero);

// The panel's place: in the normal view, or as the fullscreen view's hero.
Rect countdownPanelRect(bool hero);

// The progress bar's track and the two captions above it.
struct ProgressLayout {
  Rect caption, percent, track;
};
ProgressLayout progressLayout(Rect track);

}  // namespace qv
