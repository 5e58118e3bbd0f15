// Vector stand-ins for the icon glyphs, for systems without the icon fonts: the same box,
// size and colour, drawn with the plain primitives, so no empty box ever shows.
#pragma once

#include "core/canvas/painter.h"

namespace qv {

void drawGlyphShape(Painter& dc, Glyph g, FontId font, Rect box, Color color);

}  // namespace qv
