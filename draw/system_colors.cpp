/*
 * Keeps the high-contrast record and builds a palette from it on each request, so a change shows
 * in the next palette asked for.
 */
#include "draw/system_colors.h"

namespace qv {

namespace {
std::optional<SystemColors> current;
}  // namespace

Palette highContrastPalette(const SystemColors& c) {
  Palette p{};
  p.bg = p.panel = p.card = p.card2 = p.shadow = p.edit = p.footer = c.window;
  p.line = p.text = p.muted = p.muted2 = c.windowText;
  p.disabled = c.grayText;
  p.track = p.accentSoft = c.buttonFace;
  p.accent = c.highlight;
  p.onAccent = c.highlightText;
  p.hint = c.hotLight;
  p.system = true;
  return p;
}

const std::optional<SystemColors>& highContrast() { return current; }

bool setHighContrast(std::optional<SystemColors> colors) {
  // Two empty optionals compare equal, so turning it off twice reports a change only once.
  if (colors == current) return false;
  current = colors;
  return true;
}

Palette shownPalette(const Palette& themed) { return current ? highContrastPalette(*current) : themed; }

}  // namespace qv
