#include "draw/canvas_win32.h"

#include "common/library_search_win32.h"
#include "draw/dpi.h"

namespace qv {

namespace {

struct ClientSize {
  int32_t w, h;
};

ClientSize clientSize(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return {rc.right, rc.bottom};
}

// A function of the window library that older systems lack, looked up once; null there.
template <class Fn>
Fn windowLibraryFunction(const char* name) {
  HMODULE user32 = loadSystemLibrary("user32.dll");
  return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int32_t windowDpi(HWND hwnd) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using DpiForSystem = UINT(WINAPI*)();
  static const auto forWindow = windowLibraryFunction<DpiForWindow>("GetDpiForWindow");
  static const auto forSystem = windowLibraryFunction<DpiForSystem>("GetDpiForSystem");
  UINT dpi = 0;
  if (hwnd && forWindow) dpi = forWindow(hwnd);
  if (!hwnd && forSystem) dpi = forSystem();
  // Windows 7 and 8.1: the system's DPI, the one the device context reports.
  if (dpi == 0) {
    if (HDC dc = GetDC(nullptr)) {
      dpi = UINT(GetDeviceCaps(dc, LOGPIXELSY));
      ReleaseDC(nullptr, dc);
    }
  }
  return dpi > 0 ? int32_t(dpi) : kBaseDpi;
}

Rect windowFrame(DWORD style, DWORD exStyle, int32_t dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto forDpi = windowLibraryFunction<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT r{0, 0, 0, 0};
  if (!(forDpi && forDpi(&r, style, FALSE, exStyle, UINT(dpi)))) AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return {r.left, r.top, r.right, r.bottom};
}

HDC BackBuffer::ensure(HDC dc, int32_t w, int32_t h) {
  kept_ = dc_ && w_ == w && h_ == h;
  if (kept_) return dc_;
  release();
  dc_ = CreateCompatibleDC(dc);
  // A 32-bit image rather than a device bitmap: its pixels can be read and put back directly,
  // which the memo of drawn texts needs. Bottom-up, as the platform's own bitmaps lie: a top-down
  // one takes a tenth longer to copy to them under Wine.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bmp_ = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = bmp_ ? static_cast<uint32_t*>(bits) : nullptr;
  old_ = SelectObject(dc_, bmp_);
  w_ = w;
  h_ = h;
  return dc_;
}

void BackBuffer::release() {
  if (dc_) {
    SelectObject(dc_, old_);
    if (bmp_) DeleteObject(bmp_);
    DeleteDC(dc_);
  } else if (bmp_) {
    DeleteObject(bmp_);
  }
  dc_ = nullptr;
  bmp_ = nullptr;
  bits_ = nullptr;
  old_ = nullptr;
  w_ = h_ = 0;
  kept_ = false;
}

void beginCanvas(HDC dc, int32_t w, int32_t h, CanvasSize canvas) {
  const LayoutMetrics m = layoutMetrics(w, h, canvas);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, canvas.w, canvas.h, nullptr);
  SetViewportExtEx(dc, m.vw, m.vh, nullptr);
  SetViewportOrgEx(dc, m.ox, m.oy, nullptr);
}

void endCanvas(HDC dc) {
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

Point logicalPoint(HWND hwnd, LPARAM lParam, CanvasSize canvas) {
  const ClientSize size = clientSize(hwnd);
  return clientToLogical(unpackPointParam(int64_t(lParam)), size.w, size.h, canvas);
}

Point screenPointToLogical(HWND hwnd, POINT pt, CanvasSize canvas) {
  ScreenToClient(hwnd, &pt);
  const ClientSize size = clientSize(hwnd);
  return clientToLogical({pt.x, pt.y}, size.w, size.h, canvas);
}

RECT logicalToPhysical(HWND hwnd, Rect r, CanvasSize canvas) {
  const ClientSize size = clientSize(hwnd);
  const Rect c = logicalToClient(r, size.w, size.h, canvas);
  return RECT{c.Left, c.Top, c.Right, c.Bottom};
}

void invalidateLogical(HWND hwnd, Rect r, CanvasSize canvas) {
  const ClientSize size = clientSize(hwnd);
  const Rect c = clientCover(r, size.w, size.h, canvas);
  const RECT rc{c.Left, c.Top, c.Right, c.Bottom};
  InvalidateRect(hwnd, &rc, FALSE);
}

}  // namespace qv
