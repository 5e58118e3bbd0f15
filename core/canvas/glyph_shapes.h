// Vector stand-ins for the icon glyphs, for systems without the icon fonts: the same box,
// size and colour, drawn with the plain primitives, so no empty box ever shows.
#pragma once

#include "core/canvas/font_table.h"
#include "draw/painter.h"

namespace qv {

// Fits the GDI painter's glyph fallback; g and font are the core's Glyph and FontId.
void drawGlyphShape(Painter& dc, GlyphCode g, FontIndex font, Rect box, Color color);

}  // namespace qv
