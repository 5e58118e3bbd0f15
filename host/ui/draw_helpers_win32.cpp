#include "host/ui/draw_helpers_win32.h"

#include <dwmapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "common/library_search_win32.h"
#include "common/utf.h"
#include "draw/canvas_win32.h"
#include "draw/dpi.h"

namespace qv {

namespace gp = Gdiplus;

namespace {

// The GDI+ functions the host draws with, bound from the system folder's copy on first use.
// Bound here rather than imported: a copy beside the program must never be loaded, and the
// toolchain's delay-load thunks lose floating-point arguments, which GdipCreateMatrix2 takes.
#define QV_GDIPLUS_FLAT_FUNCTIONS(X)                                                                   \
  X(GdipCreateBitmapFromScan0) X(GdipCreateMatrix2) X(GdipCreatePath2I) X(GdipCreateSolidFill)         \
  X(GdipDeleteBrush) X(GdipDeleteGraphics) X(GdipDeleteMatrix) X(GdipDeletePath) X(GdipDisposeImage)   \
  X(GdipFillPath) X(GdipGetImageGraphicsContext) X(GdipSetSmoothingMode) X(GdipTransformPath)

struct GdiPlusApi {
  decltype(&gp::GdiplusStartup) GdiplusStartup = nullptr;
#define QV_GDIPLUS_POINTER(name) decltype(&gp::DllExports::name) name = nullptr;
  QV_GDIPLUS_FLAT_FUNCTIONS(QV_GDIPLUS_POINTER)
#undef QV_GDIPLUS_POINTER
  bool bound = false;  // every function found
};

template <class Fn>
void bindFunction(HMODULE library, const char* name, Fn& fn, bool& bound) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  bound = bound && fn;
}

const GdiPlusApi& gdiplus() {
  static const GdiPlusApi api = [] {
    GdiPlusApi a;
    HMODULE library = loadSystemLibrary("gdiplus.dll");
    if (!library) return a;
    a.bound = true;
    bindFunction(library, "GdiplusStartup", a.GdiplusStartup, a.bound);
#define QV_GDIPLUS_BIND(name) bindFunction(library, #name, a.name, a.bound);
    QV_GDIPLUS_FLAT_FUNCTIONS(QV_GDIPLUS_BIND)
#undef QV_GDIPLUS_BIND
    return a;
  }();
  return api;
}

}  // namespace

Utf16Ptr::Utf16Ptr(std::string_view utf8) {
  if (const std::optional<std::u16string> w = utf8ToUtf16(utf8)) text_.emplace(w->begin(), w->end());
}

// ---- Windows ----

Status registerClass(std::string_view className, WNDPROC proc, HCURSOR cursor) {
  constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  static_assert(kClassStyle == 0x0B);
  const Utf16Ptr name = utf16Ptr(className);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = kClassStyle;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = cursor;
  wc.lpszClassName = name.get();
  if (RegisterClassExW(&wc) != 0) return {};
  const DWORD error = GetLastError();
  return fail(strf("RegisterClassExW(%s): error %lu", std::string(className).c_str(), error));
}

Result<HWND> createWindow(DWORD exStyle, std::string_view className, std::string_view title, DWORD style, int x,
                          int y, int width, int height, HWND owner) {
  HWND hwnd = CreateWindowExW(exStyle, utf16Ptr(className).get(), utf16Ptr(title).get(), style, x, y, width, height,
                              owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd) return hwnd;
  const DWORD error = GetLastError();
  return fail(strf("CreateWindowExW(%s): error %lu", std::string(className).c_str(), error));
}

std::optional<Rect> windowRect(HWND hwnd) {
  RECT r{};
  if (!hwnd || !GetWindowRect(hwnd, &r)) return std::nullopt;
  return rectOf(r);
}

Rect clientRect(HWND hwnd) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return rectOf(c);
}

namespace {

Rect clientAtDpi(HWND hwnd, int32_t dpi) {
  const Rect c = clientRect(hwnd);
  return {unscaleForDpi(c.Left, dpi), unscaleForDpi(c.Top, dpi), unscaleForDpi(c.Right, dpi),
          unscaleForDpi(c.Bottom, dpi)};
}

}  // namespace

Rect layoutClientRect(HWND hwnd) { return clientAtDpi(hwnd, windowDpi(hwnd)); }

Point layoutPoint(HWND hwnd, LPARAM lParam) { return unscalePoint(unpackPointParam(lParam), windowDpi(hwnd)); }

void withBuffer(HWND hwnd, const PaintFn& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int32_t w = client.right - client.left, h = client.bottom - client.top;
  if (w > 0 && h > 0) {
    BackBuffer buffer;
    buffer.ensure(dc, w, h);
    if (buffer.ready()) {
      paint(buffer.dc(), client);
      BitBlt(dc, 0, 0, w, h, buffer.dc(), 0, 0, SRCCOPY);
    } else {
      paint(dc, client);
    }
  }
  EndPaint(hwnd, &ps);
}

// ---- GDI shapes ----

void fill(HDC dc, Rect r, Color color) { gdiFill(dc, r, color); }

void roundBox(HDC dc, Rect r, int32_t radius, Color fillColor, Color border, int32_t borderWidth) {
  gdiRoundRect(dc, r, fillColor, border, radius, borderWidth);
}

// ---- GDI+ ----

bool GdiPlusGate::ensure() {
  std::call_once(once_, [this] {
    ULONG_PTR token = 0;
    usable_ = start_(token) == 0 && token != 0;
  });
  return usable_;
}

namespace {

int startGdiPlus(ULONG_PTR& token) {
  if (!gdiplus().bound) return gp::GdiplusNotInitialized;
  const gp::GdiplusStartupInput input;  // version 1, everything else zero
  return gdiplus().GdiplusStartup(&token, &input, nullptr);
}

struct GraphicsDeleter {
  void operator()(gp::GpGraphics* g) const { gdiplus().GdipDeleteGraphics(g); }
};
struct BitmapDeleter {
  void operator()(gp::GpBitmap* b) const { gdiplus().GdipDisposeImage(b); }
};
struct MatrixDeleter {
  void operator()(gp::GpMatrix* m) const { gdiplus().GdipDeleteMatrix(m); }
};

gp::ARGB opaque(Color c) {
  const Channels ch = crRGB(c);
  return gp::ARGB(0xFF) << 24 | gp::ARGB(ch.r) << 16 | gp::ARGB(ch.g) << 8 | ch.b;
}

// The box's two paths, moved into the sample bitmap: the border colour (or the fill colour
// without a border) in the outer path, the fill colour in the inset one.
bool fillPaths(gp::GpGraphics* graphics, gp::GpMatrix* toSamples, const CompactBox& box, Color fillColor,
               Color border, int32_t borderWidth) {
  const GdiPlusPath outer = roundedPathI(box.outer, box.outerRadius);
  if (!outer || gdiplus().GdipTransformPath(outer.get(), toSamples) != gp::Ok) return false;
  if (!fillGDIPlusPath(graphics, outer.get(), borderWidth > 0 ? border : fillColor)) return false;
  if (borderWidth >= 1) {
    const GdiPlusPath inner = roundedPathI(box.inner, box.innerRadius);
    if (inner && gdiplus().GdipTransformPath(inner.get(), toSamples) == gp::Ok)
      fillGDIPlusPath(graphics, inner.get(), fillColor);
  }
  return true;
}

// Premultiplied w x h pixels laid over the context at the box's corner.
bool blendOnto(HDC dc, Rect r, const std::vector<uint32_t>& pixels) {
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down, as the pixels are stored
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool blended = false;
  if (mem && bmp && bits) {
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
    HGDIOBJ old = SelectObject(mem, bmp);
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    blended = GdiAlphaBlend(dc, r.Left, r.Top, w, h, mem, 0, 0, w, h, over);
    SelectObject(mem, old);
  }
  if (bmp) DeleteObject(bmp);
  if (mem) DeleteDC(mem);
  return blended;
}

// The GDI+ part of aaRoundBox; false when nothing was drawn and the GDI box must stand in.
// GDI+ fills the paths anti-aliased into a bitmap kSupersample times the box's size, which is
// averaged down and blended onto the context. The edges are smooth even where GDI+ fills paths
// as plain pixel regions (as Wine's does), and the picture is the same everywhere. Only the
// box reduced to its corners is drawn so; its middle row and column are repeated to full size.
bool aaFill(HDC dc, Rect r, int32_t radius, Color fillColor, Color border, int32_t borderWidth) {
  constexpr int32_t kSupersample = 4;
  const CompactBox box = compactBox(r, radius, borderWidth);
  const int32_t cw = box.outer.Right - box.outer.Left, ch = box.outer.Bottom - box.outer.Top;
  const int32_t sw = cw * kSupersample, sh = ch * kSupersample;
  std::vector<uint32_t> samples(size_t(sw) * size_t(sh), 0);
  {
    gp::GpBitmap* rawBitmap = nullptr;
    if (gdiplus().GdipCreateBitmapFromScan0(sw, sh, sw * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(samples.data()),
                                        &rawBitmap) != gp::Ok ||
        !rawBitmap)
      return false;
    const std::unique_ptr<gp::GpBitmap, BitmapDeleter> bitmap(rawBitmap);
    gp::GpGraphics* rawGraphics = nullptr;
    if (gdiplus().GdipGetImageGraphicsContext(bitmap.get(), &rawGraphics) != gp::Ok || !rawGraphics) return false;
    const std::unique_ptr<gp::GpGraphics, GraphicsDeleter> graphics(rawGraphics);
    gdiplus().GdipSetSmoothingMode(graphics.get(), gp::SmoothingModeAntiAlias);
    // GDI+ centres pixels on integer coordinates, so device pixel x covers x - 0.5 .. x + 0.5;
    // its kSupersample samples must cover the same span.
    const float scale = float(kSupersample);
    gp::GpMatrix* rawMatrix = nullptr;
    if (gdiplus().GdipCreateMatrix2(scale, 0, 0, scale, scale * (0.5f - float(r.Left)) - 0.5f,
                                scale * (0.5f - float(r.Top)) - 0.5f, &rawMatrix) != gp::Ok)
      return false;
    const std::unique_ptr<gp::GpMatrix, MatrixDeleter> toSamples(rawMatrix);
    if (!fillPaths(graphics.get(), toSamples.get(), box, fillColor, border, borderWidth)) return false;
  }
  const std::vector<uint32_t> reduced = downsample(samples, cw, ch, kSupersample);
  return blendOnto(dc, r, expandCompact(reduced, box, r.Right - r.Left, r.Bottom - r.Top));
}

}  // namespace

GdiPlusGate& processGdiPlus() {
  static GdiPlusGate gate(startGdiPlus);
  return gate;
}

bool ensureGDIPlus() { return processGdiPlus().ensure(); }

void GdiPlusPathDeleter::operator()(gp::GpPath* path) const { gdiplus().GdipDeletePath(path); }

GdiPlusPath roundedPathI(Rect r, int32_t radius) {
  const std::optional<RoundedPath> shape = roundedPathPoints(r, radius);
  if (!shape || !gdiplus().bound) return nullptr;
  std::array<gp::Point, kRoundedPathPoints> points;
  for (size_t i = 0; i < kRoundedPathPoints; ++i) points[i] = gp::Point(shape->points[i].X, shape->points[i].Y);
  gp::GpPath* path = nullptr;
  if (gdiplus().GdipCreatePath2I(points.data(), shape->types.data(), INT(kRoundedPathPoints), gp::FillModeAlternate,
                             &path) != gp::Ok)
    return nullptr;
  return GdiPlusPath(path);
}

bool fillGDIPlusPath(gp::GpGraphics* graphics, gp::GpPath* path, Color color) {
  if (!graphics || !path) return false;
  gp::GpSolidFill* brush = nullptr;
  if (gdiplus().GdipCreateSolidFill(opaque(color), &brush) != gp::Ok) return false;
  const bool filled = gdiplus().GdipFillPath(graphics, brush, path) == gp::Ok;
  gdiplus().GdipDeleteBrush(brush);
  return filled;
}

void aaRoundBox(HDC dc, Rect r, int32_t radius, Color fillColor, Color border, int32_t borderWidth,
                GdiPlusGate& gate) {
  const bool drawable = dc && r.Left < r.Right && r.Top < r.Bottom;
  if (drawable && gate.ensure() && aaFill(dc, r, radius, fillColor, border, borderWidth)) return;
  roundBox(dc, r, radius, fillColor, border, borderWidth);
}

// ---- Fonts and text ----

HFONT makeFont(int32_t height, int32_t weight, int32_t dpi) {
  return createFont(-scaleForDpi(height, dpi), weight, textFaceName());
}

PaintFonts::PaintFonts(std::span<const HostFont> wanted, int32_t dpi) {
  fonts_.reserve(wanted.size());
  for (const HostFont& f : wanted) fonts_.push_back(makeFont(f.height, f.weight, dpi));
}

PaintFonts::~PaintFonts() {
  for (HFONT f : fonts_)
    if (f) DeleteObject(f);
}

void drawText(HDC dc, std::string_view text, Rect r, Color color, HFONT font, uint32_t format) {
  const Utf16Ptr wide = utf16Ptr(text);
  if (!wide.get()) return;
  gdiText(dc, wide.get(), r, font, color, format);
}

// ---- Window corners ----

void setRoundedWindow(HWND hwnd, int32_t width, int32_t height) {
  // Attribute numbers of the window manager; older headers lack them.
  constexpr DWORD kCornerPreference = 33, kBorderColor = 34;
  constexpr DWORD kRound = 2, kNoBorder = 0xFFFFFFFE;
  if (!hwnd || width <= 0 || height <= 0) return;
  if (DwmSetWindowAttribute(hwnd, kCornerPreference, &kRound, sizeof(kRound)) != S_OK) return;
  DwmSetWindowAttribute(hwnd, kBorderColor, &kNoBorder, sizeof(kNoBorder));
}

// ---- Painter ----

void HostPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) { aaRoundBox(dc(), r, rad, fill, border, 1); }

void withPainter(HWND hwnd, std::span<const HostFont> fonts, const PainterFn& paint, std::optional<int32_t> sizedFor) {
  const int32_t dpi = sizedFor ? *sizedFor : windowDpi(hwnd);
  const Rect client = clientAtDpi(hwnd, dpi);
  withBuffer(hwnd, [&](HDC dc, const RECT&) {
    const PaintFonts made(fonts, dpi);
    HostPainter painter(dc, made.handles());
    ScaledPainter scaled(painter, dpi);
    paint(scaled, client);
  });
}

}  // namespace qv
