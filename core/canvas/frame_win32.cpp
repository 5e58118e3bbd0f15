#include <vector>

#include "core/canvas/canvas_size.h"
#include "core/canvas/canvas_win32.h"
#include "core/canvas/glyph_shapes.h"
#include "draw/area_painter.h"
#include "draw/gdi_painter_win32.h"
#include "draw/hits.h"

namespace qv {

namespace {

FontTable gFonts{};
// Counts the font sets made, so that pixels drawn with an earlier one are never put back.
uint64_t gFontSet = 0;

HRGN regionOf(std::span<const Rect> rects) {
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  for (const Rect& r : rects) {
    HRGN one = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    CombineRgn(all, all, one, RGN_OR);
    DeleteObject(one);
  }
  return all;
}

// The rectangles of the window's update region; read before BeginPaint, which validates it.
std::vector<Rect> updateRects(HWND hwnd) {
  std::vector<Rect> out;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (GetUpdateRgn(hwnd, rgn, FALSE) > NULLREGION) {
    const DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<unsigned char> bytes(size);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (size && GetRegionData(rgn, size, data) == size) {
      const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i)
        out.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    }
  }
  DeleteObject(rgn);
  return out;
}

bool coversClient(std::span<const Rect> rects, int32_t w, int32_t h) {
  for (const Rect& r : rects)
    if (r.Left <= 0 && r.Top <= 0 && r.Right >= w && r.Bottom >= h) return true;
  return false;
}

}  // namespace

void initFonts(ExtensionBlock& ext) {
  const FontFaces& faces = installedFontFaces();
  for (size_t i = 0; i < kFontCount; ++i) {
    const FontStyle& want = fontStyle(FontId(i));
    const std::string& icon = want.face == FontFace::Icon ? faces.icon : faces.glyph;
    if (want.face == FontFace::Text) {
      gFonts[i] = createFont(want.size, want.weight, textFaceName());
    } else {
      gFonts[i] = icon.empty() ? nullptr : createFont(want.size, want.weight, toWide(icon));
    }
  }
  ++gFontSet;
  ext.fontGlyph20 = gFonts[size_t(FontId::Glyph20)];
  ext.fontGlyph24 = gFonts[size_t(FontId::Glyph24)];
  ext.fontGlyph16 = gFonts[size_t(FontId::Glyph16)];
}

const FontTable& fonts() { return gFonts; }

void renderFrame(const BackBuffer& buffer, int32_t w, int32_t h, const State& st, bool fullscreen, HitList& hits,
                 const ScreenDrawer& drawScreen, std::span<const Rect> area, FrameMemo* memo) {
  HDC target = buffer.dc();
  const Palette p = palette(st);
  const CanvasSize canvas = logicalSize(fullscreen);
  // The platform clips every pixel to the area; the area painter only spares the calls that
  // would be clipped away whole.
  HRGN clip = area.empty() ? nullptr : regionOf(area);
  if (clip) SelectClipRgn(target, clip);

  SetMapMode(target, MM_TEXT);
  gdiFill(target, {0, 0, w, h}, p.bg);

  beginCanvas(target, w, h, canvas);
  resetHits(hits);
  // A frame redrawn in part draws through the clip region, which the pixels know nothing of.
  const bool direct = memo && !clip;
  if (direct) {
    memo->pixels.enter(MemoScope{p, memo->dpi, w, h, gFontSet});
    memo->pixels.limitTo(frameMemoLimit(w, h));
  }
  GdiPainter painter(target, fonts(), drawGlyphShape, direct ? &memo->pixels : nullptr,
                     direct ? buffer.pixels() : PixelSurface{});
  if (clip) {
    std::vector<Rect> logical;
    for (const Rect& r : area) logical.push_back(logicalCover(r, w, h, canvas));
    AreaPainter partial(painter, logical);
    drawScreen(partial, p);
  } else {
    drawScreen(painter, p);
  }
  endCanvas(target);

  if (clip) {
    SelectClipRgn(target, nullptr);
    DeleteObject(clip);
  }
}

void paint(HWND hwnd, BackBuffer& back, FrameMemo& memo, const State& st, bool fullscreen, HitList& hits,
           const ScreenDrawer& drawScreen) {
  const std::vector<Rect> update = updateRects(hwnd);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT rc{};
  GetClientRect(hwnd, &rc);
  back.ensure(dc, rc.right, rc.bottom);
  // A new buffer holds no frame to draw over.
  const bool partial = back.kept() && !coversClient(update, rc.right, rc.bottom);
  memo.dpi = windowDpi(hwnd);
  renderFrame(back, rc.right, rc.bottom, st, fullscreen, hits, drawScreen,
              partial ? std::span<const Rect>(update) : std::span<const Rect>(), &memo);
  // The paint context is clipped to the update region, so its box is all there is to copy.
  const RECT& u = ps.rcPaint;
  BitBlt(dc, u.left, u.top, u.right - u.left, u.bottom - u.top, back.dc(), u.left, u.top, SRCCOPY);
  EndPaint(hwnd, &ps);
}

}  // namespace qv
