// The host's drawing helpers on Windows: window classes and windows, double-buffered painting,
// fills, rounded boxes (anti-aliased through GDI+ with a plain GDI fall-back), fonts, text and
// rounded window corners; and a Painter that draws the host's look. Everything here runs on the
// host's UI thread, in client pixels, right and bottom edges exclusive.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "draw/gdi_painter_win32.h"
#include "host/ui/draw_helpers.h"

namespace Gdiplus {
class GpGraphics;
class GpPath;
}  // namespace Gdiplus

namespace qv {

// A NUL-terminated UTF-16 copy of a UTF-8 text for one platform call; get() is null when the
// text holds a NUL, which the platform would silently cut there.
class Utf16Ptr {
 public:
  explicit Utf16Ptr(std::string_view utf8);
  const wchar_t* get() const { return text_ ? text_->c_str() : nullptr; }

 private:
  std::optional<std::wstring> text_;
};
inline Utf16Ptr utf16Ptr(std::string_view utf8) { return Utf16Ptr(utf8); }

// A class of the host's module with double clicks and full redraws on resize, no background
// brush (the windows paint every pixel themselves) and the given cursor.
Status registerClass(std::string_view className, WNDPROC proc, HCURSOR cursor);
Result<HWND> createWindow(DWORD exStyle, std::string_view className, std::string_view title, DWORD style, int x,
                          int y, int width, int height, HWND owner);
// A window's screen rectangle; none when it cannot be read (the window is gone).
std::optional<Rect> windowRect(HWND hwnd);
// A window's client area in its own pixels.
Rect clientRect(HWND hwnd);
// The host's windows are laid out in pixels at 96 DPI and drawn scaled to their own DPI
// (windowDpi): their client area and a mouse message's point in those layout units.
Rect layoutClientRect(HWND hwnd);
Point layoutPoint(HWND hwnd, LPARAM lParam);

// One paint cycle through a memory buffer of the client size, copied to the window in one
// transfer; unbuffered when no buffer can be made, nothing at all for an empty client area.
// Windows painted this way answer WM_ERASEBKGND with 1.
using PaintFn = std::function<void(HDC dc, const RECT& client)>;
void withBuffer(HWND hwnd, const PaintFn& paint);

void fill(HDC dc, Rect r, Color color);
// The plain GDI box: RoundRect with radius as the corner ellipse's width and height, so its
// corners are tighter than the anti-aliased box of the same numbers.
void roundBox(HDC dc, Rect r, int32_t radius, Color fillColor, Color border, int32_t borderWidth);

// GDI+ is started at most once per gate and never shut down. The process draws through one gate;
// tests make their own with a start-up that refuses.
class GdiPlusGate {
 public:
  // The start-up call: its status (0 is success) and the token it gave.
  using Starter = int (*)(ULONG_PTR& token);
  explicit GdiPlusGate(Starter start) : start_(start) {}
  GdiPlusGate(const GdiPlusGate&) = delete;
  GdiPlusGate& operator=(const GdiPlusGate&) = delete;

  // Whether GDI+ is usable; the first call starts it, from any thread.
  bool ensure();

 private:
  Starter start_;
  std::once_flag once_;
  bool usable_ = false;
};
GdiPlusGate& processGdiPlus();
bool ensureGDIPlus();

struct GdiPlusPathDeleter {
  void operator()(Gdiplus::GpPath* path) const;
};
using GdiPlusPath = std::unique_ptr<Gdiplus::GpPath, GdiPlusPathDeleter>;

// The rounded path of roundedPathPoints as a GDI+ path; none for an empty rectangle or when
// GDI+ refuses it.
GdiPlusPath roundedPathI(Rect r, int32_t radius);
// Fills with an opaque solid brush; false without graphics or path or when GDI+ fails.
bool fillGDIPlusPath(Gdiplus::GpGraphics* graphics, Gdiplus::GpPath* path, Color color);

// Anti-aliased rounded box: the border is the ring between the outer path and the path inset by
// borderWidth; without a border only the outer path is filled, with the fill colour. Falls back
// to roundBox with the same numbers for a null context, an empty rectangle, or whenever GDI+ is
// unusable or fails. Edges on whole coordinates are half
// covered, as GDI+ centres pixels on them.
void aaRoundBox(HDC dc, Rect r, int32_t radius, Color fillColor, Color border, int32_t borderWidth,
                GdiPlusGate& gate = processGdiPlus());

// A font of the text face ("DengXian", else the shared fallback chain); a negative height is the
// character height in pixels at 96 DPI, scaled for `dpi`. The caller deletes it.
HFONT makeFont(int32_t height, int32_t weight, int32_t dpi);

// The fonts of one paint, made with makeFont for `dpi` and deleted with this object; handles()[i]
// serves FontIndex i of a painter.
class PaintFonts {
 public:
  PaintFonts(std::span<const HostFont> wanted, int32_t dpi);
  ~PaintFonts();
  PaintFonts(const PaintFonts&) = delete;
  PaintFonts& operator=(const PaintFonts&) = delete;
  std::span<const HFONT> handles() const { return fonts_; }

 private:
  std::vector<HFONT> fonts_;
};

// Single-line text with a transparent background; a zero font keeps the context's font. The
// formats are those of hosttext.
void drawText(HDC dc, std::string_view text, Rect r, Color color, HFONT font, uint32_t format);

// Asks the window manager for round corners and, only when that is supported, no border.
void setRoundedWindow(HWND hwnd, int32_t width, int32_t height);

// One buffered paint of a host window through a HostPainter, with the window's fonts made for
// this paint. The window's paint and layout are written in pixels at 96 DPI: `paint` gets the
// client rectangle in those units and draws through a painter that scales to the window's DPI,
// or to `dpi` for a window sized for another scale than its monitor's.
using PainterFn = std::function<void(Painter& p, Rect client)>;
void withPainter(HWND hwnd, std::span<const HostFont> fonts, const PainterFn& paint, std::optional<int32_t> dpi = {});

// The GDI painter with the host's rounded boxes: fillRound is aaRoundBox with border width 1 and
// rad as its radius, so host windows drawn through Painter look like those drawn with the helpers.
class HostPainter final : public GdiPainter {
 public:
  HostPainter(HDC dc, std::span<const HFONT> fonts) : GdiPainter(dc, fonts) {}
  void fillRound(Rect r, Color fill, Color border, int32_t rad) override;
};

}  // namespace qv
