#include "core/canvas/gdi_painter_win32.h"

#include <optional>

#include "common/utf.h"
#include "core/canvas/glyph_shapes.h"

namespace qv {

namespace {

FontTable gFonts{};

RECT toRECT(Rect r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

// Brush and 1-wide pen selected for one shape, then put back and deleted.
class FilledShape {
 public:
  FilledShape(HDC dc, Color fill, Color border)
      : dc_(dc), brush_(CreateSolidBrush(fill)), pen_(CreatePen(PS_SOLID, 1, border)),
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

std::wstring wide(std::string_view s) {
  const std::u16string w = utf8ToUtf16(s).value_or(u"");
  return std::wstring(w.begin(), w.end());
}

std::wstring defaultGuiFace() {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  return lf.lfFaceName;
}

}  // namespace

HFONT createFont(int32_t size, int32_t weight, const std::wstring& face) {
  return CreateFontW(-size, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face.c_str());
}

void initFonts(ExtensionBlock& ext) {
  HDC screen = GetDC(nullptr);
  const FontFaces faces = chooseFontFaces([screen](std::string_view f) { return faceInstalled(screen, f); });
  ReleaseDC(nullptr, screen);
  const std::wstring text = faces.text.empty() ? defaultGuiFace() : wide(faces.text);
  for (size_t i = 0; i < kFontCount; ++i) {
    const FontSpec& want = fontSpec(FontId(i));
    const std::string& icon = want.face == FontFace::Icon ? faces.icon : faces.glyph;
    if (want.face == FontFace::Text)
      gFonts[i] = createFont(want.size, want.weight, text);
    else
      gFonts[i] = icon.empty() ? nullptr : createFont(want.size, want.weight, wide(icon));
  }
  ext.fontGlyph20 = gFonts[size_t(FontId::Glyph20)];
  ext.fontGlyph24 = gFonts[size_t(FontId::Glyph24)];
  ext.fontGlyph16 = gFonts[size_t(FontId::Glyph16)];
}

const FontTable& fonts() { return gFonts; }

void GdiPainter::fillRound(Rect r, Color fill, Color border, int32_t rad) {
  FilledShape shape(dc_, fill, border);
  RoundRect(dc_, r.Left, r.Top, r.Right, r.Bottom, rad, rad);
}

void GdiPainter::drawWide(const std::u16string& text, RECT r, HFONT font, Color color, uint32_t flags) {
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, color);
  HGDIOBJ old = SelectObject(dc_, font);
  DrawTextW(dc_, reinterpret_cast<const wchar_t*>(text.c_str()), int(text.size()), &r, flags);
  SelectObject(dc_, old);
}

void GdiPainter::drawText(std::string_view text, Rect r, FontId font, Color color, uint32_t flags) {
  // A text holding a NUL cannot reach the platform whole, so it draws nothing.
  const std::optional<std::u16string> w = utf8ToUtf16(text);
  if (!w || w->empty()) return;
  drawWide(*w, toRECT(r), fonts_[size_t(font)], color, flags);
}

void GdiPainter::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color color, int32_t width) {
  HPEN pen = CreatePen(PS_SOLID, width, color);
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveToEx(dc_, x1, y1, nullptr);
  LineTo(dc_, x2, y2);
  SelectObject(dc_, old);
  DeleteObject(pen);
}

void GdiPainter::drawCircle(int32_t cx, int32_t cy, int32_t rad, Color fill, Color border) {
  FilledShape shape(dc_, fill, border);
  Ellipse(dc_, cx - rad, cy - rad, cx + rad, cy + rad);
}

void GdiPainter::fillCell(Rect r, Color color) {
  HBRUSH brush = CreateSolidBrush(color);
  const RECT rc = toRECT(r);
  FillRect(dc_, &rc, brush);
  DeleteObject(brush);
}

void GdiPainter::drawGlyph(Glyph g, FontId font, Rect box, Color color) {
  HFONT handle = fonts_[size_t(font)];
  if (!handle) {
    drawGlyphShape(*this, g, font, box, color);
    return;
  }
  // Every glyph lies in the basic plane: one UTF-16 unit.
  drawWide(std::u16string(1, char16_t(g)), toRECT(box), handle, color, textflags::kLineCentered);
}

}  // namespace qv
