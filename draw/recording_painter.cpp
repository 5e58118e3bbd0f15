/*
 * Each call appends one DrawCall to calls and draws nothing, so the vector keeps the order of
 * drawing. Fields a call does not set keep their defaults, which lets whole records be compared.
 */
#include "draw/recording_painter.h"

namespace qv {

using K = DrawCall::Kind;

void RecordingPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) {
  calls.push_back({.kind = K::Round, .r = r, .color = fill, .border = border, .size = rad});
}

// The text is copied, so the record stays valid after the caller's buffer is gone.
void RecordingPainter::drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) {
  calls.push_back({.kind = K::Text, .r = r, .color = color, .text = std::string(text), .font = font, .flags = flags});
}

// End points are kept as given, unsorted: a line from x 9 to x 2 records 9 first.
void RecordingPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) {
  calls.push_back({.kind = K::Line, .r = {x1, y1, x2, y2}, .color = color, .size = width});
}

void RecordingPainter::drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) {
  calls.push_back({.kind = K::Circle, .r = {cx, cy, rad, 0}, .color = fill, .border = border});
}

void RecordingPainter::fillCell(Rect r, Color color) { calls.push_back({.kind = K::Cell, .r = r, .color = color}); }

void RecordingPainter::drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) {
  calls.push_back({.kind = K::GlyphIcon, .r = box, .color = color, .font = font, .glyph = g});
}

}  // namespace qv
