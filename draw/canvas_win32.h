// The Windows half of the canvas: a window's back buffer, the canvas mapping of a device context
// and pointer mapping against a window's current client size.
#pragma once

#include <windows.h>

#include "draw/layout.h"
#include "draw/pixel_memo.h"

namespace qv {

// One window's off-screen buffer, sized to its client area in device pixels. The window's state
// owns it; it is kept while the size stays and replaced when a paint sees another size.
class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer() { release(); }
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // The memory device context for a client of w x h, compatible with dc. Whether the creation
  // worked is left to ready(): the core draws regardless, the host falls back to unbuffered.
  HDC ensure(HDC dc, int32_t w, int32_t h);
  // Releases the buffer; harmless when there is none.
  void release();

  bool ready() const { return dc_ && bmp_; }
  // Whether the last ensure() kept the buffer it had, whose pixels then still hold the last frame.
  bool kept() const { return kept_; }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bmp_; }
  // The buffer's pixels; none while there is no buffer. The image lies bottom row first.
  PixelSurface pixels() const {
    return bits_ ? PixelSurface{bits_ + ptrdiff_t(w_) * (h_ - 1), w_, h_, -ptrdiff_t(w_)} : PixelSurface{};
  }
  int32_t width() const { return w_; }
  int32_t height() const { return h_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  uint32_t* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;  // what dc_ held before bmp_, put back before release
  int32_t w_ = 0, h_ = 0;
  bool kept_ = false;
};

// Maps the canvas onto a client of w x h: MM_ANISOTROPIC with the canvas as window extent, so
// every drawing and every font that follows is in logical units.
void beginCanvas(HDC dc, int32_t w, int32_t h, CanvasSize canvas);
// Back to device pixels: MM_TEXT, viewport origin (0, 0).
void endCanvas(HDC dc);

// Pointer mapping against the window's current client size.
Point logicalPoint(HWND hwnd, LPARAM lParam, CanvasSize canvas);
Point screenPointToLogical(HWND hwnd, POINT pt, CanvasSize canvas);
RECT logicalToPhysical(HWND hwnd, Rect r, CanvasSize canvas);

// The DPI a window is drawn at: its monitor's, where the system tells it per window (Windows 10
// from 1607 on), else the system's; with no window, the system's. 96 when nothing can be read.
int32_t windowDpi(HWND hwnd);

// What the system adds around a client area for a window of these styles at `dpi`, as insets
// (negative left and top): AdjustWindowRectExForDpi where the system has it (Windows 10 from 1607
// on), else AdjustWindowRectEx, which knows only the system's DPI.
Rect windowFrame(DWORD style, DWORD exStyle, int32_t dpi);

// Invalidates, without erasing, every client pixel that drawing inside the logical r can touch.
void invalidateLogical(HWND hwnd, Rect r, CanvasSize canvas);

}  // namespace qv
