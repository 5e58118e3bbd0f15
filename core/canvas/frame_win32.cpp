#include "core/canvas/canvas_win32.h"

#include "core/canvas/gdi_painter_win32.h"
#include "core/canvas/hits.h"

namespace qv {

HDC backDC = nullptr;
HBITMAP backBmp = nullptr;
HGDIOBJ backOld = nullptr;
int32_t backW = 0, backH = 0;

namespace {

struct ClientSize {
  int32_t w, h;
};

ClientSize clientSize(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return {rc.right, rc.bottom};
}

}  // namespace

void ensureBack(HDC dc, int32_t w, int32_t h) {
  if (backDC && backW == w && backH == h) return;
  cleanupBack();
  backDC = CreateCompatibleDC(dc);
  backBmp = CreateCompatibleBitmap(dc, w, h);
  backOld = SelectObject(backDC, backBmp);
  backW = w;
  backH = h;
}

void cleanupBack() {
  if (backDC) {
    SelectObject(backDC, backOld);
    if (backBmp) DeleteObject(backBmp);
    DeleteDC(backDC);
  }
  backDC = nullptr;
  backBmp = nullptr;
  backOld = nullptr;
  backW = backH = 0;
}

void renderFrame(HDC target, int32_t w, int32_t h, const State& st, bool fullscreen, HitList& hits,
                 const ScreenDrawer& drawScreen) {
  const Palette p = palette(st);

  SetMapMode(target, MM_TEXT);
  const RECT all{0, 0, w, h};
  HBRUSH bg = CreateSolidBrush(p.bg);
  FillRect(target, &all, bg);
  DeleteObject(bg);

  const LayoutMetrics m = layoutMetrics(w, h, fullscreen);
  const LogicalSize ls = logicalSize(fullscreen);
  SetMapMode(target, MM_ANISOTROPIC);
  SetWindowExtEx(target, ls.w, ls.h, nullptr);
  SetViewportExtEx(target, m.vw, m.vh, nullptr);
  SetViewportOrgEx(target, m.ox, m.oy, nullptr);

  resetHits(hits);
  GdiPainter painter(target, fonts());
  drawScreen(painter, p);

  SetMapMode(target, MM_TEXT);
  SetViewportOrgEx(target, 0, 0, nullptr);
}

void paint(HWND hwnd, const State& st, bool fullscreen, HitList& hits, const ScreenDrawer& drawScreen) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const ClientSize size = clientSize(hwnd);
  ensureBack(dc, size.w, size.h);
  renderFrame(backDC, size.w, size.h, st, fullscreen, hits, drawScreen);
  BitBlt(dc, 0, 0, size.w, size.h, backDC, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
}

Point logicalPoint(HWND hwnd, LPARAM lParam, bool fullscreen) {
  const ClientSize size = clientSize(hwnd);
  return clientToLogical(unpackPointParam(int64_t(lParam)), size.w, size.h, fullscreen);
}

Point screenPointToLogical(HWND hwnd, POINT pt, bool fullscreen) {
  ScreenToClient(hwnd, &pt);
  const ClientSize size = clientSize(hwnd);
  return clientToLogical({pt.x, pt.y}, size.w, size.h, fullscreen);
}

RECT logicalToPhysical(HWND hwnd, Rect r, bool fullscreen) {
  const ClientSize size = clientSize(hwnd);
  const Rect c = logicalToClient(r, size.w, size.h, fullscreen);
  return RECT{c.Left, c.Top, c.Right, c.Bottom};
}

}  // namespace qv
