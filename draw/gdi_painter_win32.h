// The GDI side of drawing: the thirteen fonts and the Painter that draws into a device context.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "contract/memory.h"
#include "core/canvas/painter.h"

namespace qv {

// Zero handles stand for fonts that are not installed (the icon fonts); their glyphs are
// then drawn as vector shapes.
using FontTable = std::array<HFONT, kFontCount>;

HFONT createFont(int32_t size, int32_t weight, const std::wstring& face);

// Chooses the installed faces and creates every font once; the three glyph fonts also go into
// the extension block, where the host expects them.
void initFonts(ExtensionBlock& ext);
const FontTable& fonts();

class GdiPainter final : public Painter {
 public:
  GdiPainter(HDC dc, const FontTable& fonts) : dc_(dc), fonts_(fonts) {}

  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
  void drawText(std::string_view text, Rect r, FontId font, Color color, uint32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override;
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override;
  void fillCell(Rect r, Color color) override;
  void drawGlyph(Glyph g, FontId font, Rect box, Color color) override;

 private:
  void drawWide(const std::u16string& text, RECT r, HFONT font, Color color, uint32_t flags);

  HDC dc_;
  const FontTable& fonts_;
};

}  // namespace qv
