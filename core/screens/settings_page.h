// The settings page: appearance, data and recovery, window and system switches, and the way
// back; the colour picker takes the place of its cards while open.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/canvas/widgets.h"
#include "core/model/shared.h"

namespace qv {

void drawSettingsPage(Canvas& c, bool wide);

// Right edge of the page; the left cards keep their places in the wide view.
inline constexpr int32_t kSettingsEdge = 1117, kSettingsEdgeWide = 1545;
// The page's three cards: appearance and data on the left, top to bottom, window and system on
// the right.
constexpr std::array<Rect, 3> settingsCards(bool wide) {
  const int32_t edge = wide ? kSettingsEdgeWide : kSettingsEdge;
  return {Rect{63, 250, 553, 485}, Rect{63, 505, 553, 735}, Rect{573, 250, edge - 25, 735}};
}
// The blocks of the screen in view whose regions are read together, each through before the
// next: the settings page's cards; none on any other screen.
inline std::vector<Rect> readingBlocks(bool wide) {
  if (!settingsOpen || pickerOpen) return {};
  const std::array<Rect, 3> cards = settingsCards(wide);
  return {cards.begin(), cards.end()};
}
// One choice of a yes/no switch; always enabled. A screen reader hears the switch's question
// (its row's label, drawn beside) before the choice's label.
void drawRadio(Canvas& c, std::string_view id, std::string_view question, std::string_view label, Rect r,
               bool chosen);

}  // namespace qv
