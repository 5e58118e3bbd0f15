#include "core/canvas/canvas_size.h"
#include "core/canvas/canvas_win32.h"
#include "core/canvas/glyph_shapes.h"
#include "draw/gdi_painter_win32.h"
#include "draw/hits.h"

namespace qv {

namespace {
FontTable gFonts{};
}  // namespace

void initFonts(ExtensionBlock& ext) {
  const FontFaces& faces = installedFontFaces();
  for (size_t i = 0; i < kFontCount; ++i) {
    const FontSpec& want = fontSpec(FontId(i));
    const std::string& icon = want.face == FontFace::Icon ? faces.icon : faces.glyph;
    if (want.face == FontFace::Text) {
      gFonts[i] = createFont(want.size, want.weight, textFaceName());
    } else {
      gFonts[i] = icon.empty() ? nullptr : createFont(want.size, want.weight, toWide(icon));
    }
  }
  ext.fontGlyph20 = gFonts[size_t(FontId::Glyph20)];
  ext.fontGlyph24 = gFonts[size_t(FontId::Glyph24)];
  ext.fontGlyph16 = gFonts[size_t(FontId::Glyph16)];
}

const FontTable& fonts() { return gFonts; }

void renderFrame(HDC target, int32_t w, int32_t h, const State& st, bool fullscreen, HitList& hits,
                 const ScreenDrawer& drawScreen) {
  const Palette p = palette(st);

  SetMapMode(target, MM_TEXT);
  gdiFill(target, {0, 0, w, h}, p.bg);

  beginCanvas(target, w, h, logicalSize(fullscreen));
  resetHits(hits);
  GdiPainter painter(target, fonts(), drawGlyphShape);
  drawScreen(painter, p);
  endCanvas(target);
}

void paint(HWND hwnd, BackBuffer& back, const State& st, bool fullscreen, HitList& hits,
           const ScreenDrawer& drawScreen) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT rc{};
  GetClientRect(hwnd, &rc);
  back.ensure(dc, rc.right, rc.bottom);
  renderFrame(back.dc(), rc.right, rc.bottom, st, fullscreen, hits, drawScreen);
  BitBlt(dc, 0, 0, rc.right, rc.bottom, back.dc(), 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
}

}  // namespace qv
