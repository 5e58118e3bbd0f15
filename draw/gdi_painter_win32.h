// The GDI side of drawing: the primitives every painter and helper shares, font creation from
// the installed faces, and the Painter that draws into a device context.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "draw/fonts.h"
#include "draw/painter.h"
#include "draw/pixel_memo.h"

namespace qv {

RECT toRECT(Rect r);
// A platform rectangle as the programs' own.
inline Rect rectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
// UTF-8 to UTF-16 for a platform call; a text holding a NUL gives an empty text.
std::wstring toWide(std::string_view utf8);

// Each primitive creates its pen and brush, selects them, draws, then puts the previous ones
// back and deletes what it created, so a device context never keeps them selected.
void gdiFill(HDC dc, Rect r, Color color);
// RoundRect: rad is the width and height of the corner ellipse.
void gdiRoundRect(HDC dc, Rect r, Color fill, Color border, int32_t rad, int32_t penWidth);
// Transparent-background text; a zero font leaves the context's font in place.
void gdiText(HDC dc, std::wstring_view text, Rect r, HFONT font, Color color, uint32_t flags);

// size is the character height (passed as a negative cell height); ClearType quality.
HFONT createFont(int32_t size, int32_t weight, const std::wstring& face);
// The faces installed on this system, looked up once per process.
const FontFaces& installedFontFaces();
// The text face to create fonts with: the chosen installed face, else the default GUI font's.
const std::wstring& textFaceName();

// Draws a glyph whose font is missing (a zero handle), with the painter's own primitives.
using GlyphFallback = void (*)(Painter& dc, GlyphCode g, FontIndex font, Rect box, Color color);

class GdiPainter : public Painter {
 public:
  // fonts[i] serves FontIndex i; missing or zero entries draw text in the context's font and
  // glyphs through the fallback (none: the glyph is skipped). Given the pixels of dc's selected
  // image, drawn without a clip region and in a mapping that stays for the painter's life, and a
  // memo, flat cells are written straight into the pixels, and texts and glyphs drawn before
  // over the same pixels are put back from the memo.
  GdiPainter(HDC dc, std::span<const HFONT> fonts, GlyphFallback glyphFallback = nullptr, PixelMemo* memo = nullptr,
             PixelSurface pixels = {})
      : dc_(dc), fonts_(fonts), glyphFallback_(glyphFallback), memo_(pixels.top ? memo : nullptr), surface_(pixels) {}

  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
  void drawText(std::string_view text, Rect r, FontIndex font, Color color, uint32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) override;
  void drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) override;
  void fillCell(Rect r, Color color) override;
  void drawGlyph(GlyphCode g, FontIndex font, Rect box, Color color) override;

 protected:
  HDC dc() const { return dc_; }

 private:
  HFONT font(FontIndex f) const { return f.value < fonts_.size() ? fonts_[f.value] : nullptr; }
  // The device pixels of a logical rectangle, as the platform maps its corners. The canvas
  // mapping scales and shifts each axis on its own, so each coordinate is asked of the platform
  // once per painter: the edges of a field of cells repeat along its rows and columns.
  Rect deviceRect(Rect logical);
  int32_t deviceAxis(int32_t v, bool vertical);
  // Runs draw through the memo under key, which the context's mapping completes; logical holds
  // all that draw can touch.
  void memoized(std::string key, Rect logical, Color trial, const std::function<void()>& draw);
  // Lets what the platform may still hold back of its drawing reach the pixels before they are
  // read or written directly; once after each platform drawing.
  void settle();

  HDC dc_;
  std::span<const HFONT> fonts_;
  GlyphFallback glyphFallback_;
  PixelMemo* memo_;
  PixelSurface surface_;
  std::vector<int32_t> deviceX_, deviceY_;  // by logical coordinate, once asked
  std::string mapping_;                      // the mapping's extents and origins, once asked
  bool settled_ = false;
};

}  // namespace qv
