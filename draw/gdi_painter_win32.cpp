#include "draw/gdi_painter_win32.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/utf.h"
#include "draw/key_painter.h"

namespace qv {

namespace {

// Brush and pen selected for one shape, then put back and deleted.
class FilledShape {
 public:
  FilledShape(HDC dc, Color fill, Color border, int32_t penWidth)
      : dc_(dc), brush_(CreateSolidBrush(fill)), pen_(CreatePen(PS_SOLID, penWidth, border)),
        oldBrush_(SelectObject(dc, brush_)), oldPen_(SelectObject(dc, pen_)) {}
  ~FilledShape() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  FilledShape(const FilledShape&) = delete;
  FilledShape& operator=(const FilledShape&) = delete;

 private:
  HDC dc_;
  HBRUSH brush_;
  HPEN pen_;
  HGDIOBJ oldBrush_, oldPen_;
};

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool faceInstalled(HDC dc, std::string_view face) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::u16string name = utf8ToUtf16(face).value_or(u"");
  if (name.empty() || name.size() >= LF_FACESIZE) return false;
  name.copy(reinterpret_cast<char16_t*>(lf.lfFaceName), name.size());
  bool found = false;
  EnumFontFamiliesExW(dc, &lf, noteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// Logical coordinates whose device coordinate a painter keeps, from 0: every canvas lies within.
constexpr int32_t kAxisKept = 4096;
constexpr int32_t kUnmapped = INT32_MIN;

// Device pixels around a memoized drawing's logical box, for the mapping's rounding and for the
// ring that tells a drawing reaching beyond its box.
constexpr int32_t kMemoMargin = 2;

std::wstring defaultGuiFace() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  return lf.lfFaceName;
}

}  // namespace

RECT toRECT(Rect r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

std::wstring toWide(std::string_view utf8) {
  const std::u16string w = utf8ToUtf16(utf8).value_or(u"");
  return std::wstring(w.begin(), w.end());
}

void gdiFill(HDC dc, Rect r, Color color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  const RECT rc = toRECT(r);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

void gdiRoundRect(HDC dc, Rect r, Color fill, Color border, int32_t rad, int32_t penWidth) {
  FilledShape shape(dc, fill, border, penWidth);
  RoundRect(dc, r.Left, r.Top, r.Right, r.Bottom, rad, rad);
}

void gdiText(HDC dc, std::wstring_view text, Rect r, HFONT font, Color color, uint32_t flags) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  RECT rc = toRECT(r);
  DrawTextW(dc, text.data(), int(text.size()), &rc, flags);
  if (old) SelectObject(dc, old);
}

HFONT createFont(int32_t size, int32_t weight, const std::wstring& face) {
  return CreateFontW(-size, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face.c_str());
}

const FontFaces& installedFontFaces() {
  static const FontFaces faces = [] {
    HDC screen = GetDC(nullptr);
    FontFaces chosen = chooseFontFaces([screen](std::string_view f) { return faceInstalled(screen, f); });
    ReleaseDC(nullptr, screen);
    return chosen;
  }();
  return faces;
}

const std::wstring& textFaceName() {
  static const std::wstring face = [] {
    const std::string& text = installedFontFaces().text;
    return text.empty() ? defaultGuiFace() : toWide(text);
  }();
  return face;
}

int32_t GdiPainter::deviceAxis(int32_t v, bool vertical) {
  std::vector<int32_t>& known = vertical ? deviceY_ : deviceX_;
  const bool kept = v >= 0 && v < kAxisKept;
  if (kept && known.empty()) known.assign(kAxisKept, kUnmapped);
  if (kept && known[size_t(v)] != kUnmapped) return known[size_t(v)];
  POINT pt{vertical ? 0 : v, vertical ? v : 0};
  LPtoDP(dc_, &pt, 1);
  const int32_t d = vertical ? pt.y : pt.x;
  if (kept) known[size_t(v)] = d;
  return d;
}

Rect GdiPainter::deviceRect(Rect logical) {
  const int32_t x1 = deviceAxis(logical.Left, false), x2 = deviceAxis(logical.Right, false);
  const int32_t y1 = deviceAxis(logical.Top, true), y2 = deviceAxis(logical.Bottom, true);
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void GdiPainter::memoized(std::string key, Rect logical, Color trial, const std::function<void()>& draw) {
  if (mapping_.empty()) {
    POINT mapping[4];
    GetWindowOrgEx(dc_, &mapping[0]);
    GetWindowExtEx(dc_, reinterpret_cast<SIZE*>(&mapping[1]));
    GetViewportOrgEx(dc_, &mapping[2]);
    GetViewportExtEx(dc_, reinterpret_cast<SIZE*>(&mapping[3]));
    mapping_.assign(reinterpret_cast<const char*>(mapping), sizeof(mapping));
  }
  key += mapping_;
  const Rect device = deviceRect(logical);
  const Rect box{device.Left - kMemoMargin, device.Top - kMemoMargin, device.Right + kMemoMargin,
                 device.Bottom + kMemoMargin};
  settle();
  memo_->draw(surface_, key, box, trial, [&] {
    draw();
    settled_ = false;
    settle();
  });
}

void GdiPainter::settle() {
  if (!settled_) GdiFlush();
  settled_ = true;
}

void GdiPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) {
  settled_ = false;
  gdiRoundRect(dc_, r, fill, border, rad, 1);
}

void GdiPainter::drawText(std::string_view text, Rect r, FontIndex f, Color color, uint32_t flags) {
  if (text.empty()) return;
  // Converted only when drawn: a text put back from the memo needs no platform form.
  const auto draw = [&] {
    // A text holding a NUL cannot reach the platform whole, so it draws nothing.
    const std::optional<std::u16string> w = utf8ToUtf16(text);
    if (!w || w->empty()) return;
    gdiText(dc_, std::wstring_view(reinterpret_cast<const wchar_t*>(w->data()), w->size()), r, font(f), color, flags);
  };
  // An unclipped text has no box known to hold it.
  if (!memo_ || (flags & textflags::kNoClip)) {
    settled_ = false;
    return draw();
  }
  KeyPainter key;
  key.drawText(text, r, f, color, flags);
  memoized(std::move(key.key), r, key.trialColor(), draw);
}

void GdiPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) {
  settled_ = false;
  HPEN pen = CreatePen(PS_SOLID, width, color);
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveToEx(dc_, x1, y1, nullptr);
  LineTo(dc_, x2, y2);
  SelectObject(dc_, old);
  DeleteObject(pen);
}

void GdiPainter::drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) {
  settled_ = false;
  FilledShape shape(dc_, fill, border, 1);
  Ellipse(dc_, cx - rad, cy - rad, cx + rad, cy + rad);
}

void GdiPainter::fillCell(Rect r, Color color) {
  if (!memo_) {
    settled_ = false;
    return gdiFill(dc_, r, color);
  }
  // The pixels the platform's flat fill covers: the mapped corners, right and bottom excluded.
  // A colour picker's field is a thousand of them, each a brush, a fill and a deletion otherwise.
  const Rect d = deviceRect(r);
  const Channels c = crRGB(color);
  const uint32_t pixel = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  const int32_t left = std::max(d.Left, 0), right = std::min(d.Right, surface_.w);
  settle();
  for (int32_t y = std::max(d.Top, 0); left < right && y < std::min(d.Bottom, surface_.h); ++y)
    std::fill(surface_.row(y) + left, surface_.row(y) + right, pixel);
}

void GdiPainter::drawGlyph(GlyphCode g, FontIndex f, Rect box, Color color) {
  HFONT handle = font(f);
  const auto draw = [&] {
    if (!handle) {
      if (glyphFallback_) glyphFallback_(*this, g, f, box, color);
      return;
    }
    // Every icon glyph lies in the basic plane: one UTF-16 unit.
    const wchar_t unit = wchar_t(g.value);
    gdiText(dc_, std::wstring_view(&unit, 1), box, handle, color, textflags::kLineCentered);
  };
  if (!memo_) {
    settled_ = false;
    return draw();
  }
  KeyPainter key;
  key.drawGlyph(g, f, box, color);
  // A glyph drawn with shapes in place of its font draws them as themselves, not through the
  // memo again.
  memoized(std::move(key.key), box, key.trialColor(), [&] {
    PixelMemo* const memo = std::exchange(memo_, nullptr);
    draw();
    memo_ = memo;
  });
}

}  // namespace qv
