// The Windows half of the core's canvas: the frame painted into the main window's back buffer,
// the core's fonts, and the theme's effects on the window frame and the inline editor.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <span>

#include "contract/memory.h"
#include "core/canvas/font_table.h"
#include "core/canvas/palette.h"
#include "draw/canvas_win32.h"
#include "draw/dpi.h"
#include "draw/painter.h"
#include "draw/pixel_memo.h"

namespace qv {

// Draws the header and the current screen in logical units; the hit list is already empty.
using ScreenDrawer = std::function<void(Painter& dc, const Palette& p)>;

// The bytes of drawn pixels a window keeps for its next whole frames: a sixth of its back
// buffer's. One screen's texts and glyphs take a twentieth of it at every size and DPI seen.
constexpr size_t frameMemoLimit(int32_t w, int32_t h) { return size_t(w) * size_t(h) * sizeof(uint32_t) / 6; }

// What a window keeps between frames to draw the next one: the pixels of texts and icon glyphs
// drawn before, valid for one palette, DPI, size and font set.
struct FrameMemo {
  PixelMemo pixels{0};
  int32_t dpi = kBaseDpi;
};

// Everything of a frame but the transfer: background over w x h device pixels, anisotropic
// mapping onto the centred canvas, the screen; the target is back in MM_TEXT afterwards.
// area: device pixels to redraw over the previous frame that the target still holds, the rest
// left as it is; empty, the whole frame. The hit list is rebuilt whole either way. memo: where a
// whole frame takes texts and glyphs drawn before and writes flat cells straight into the buffer
// (none: all is drawn by the platform).
void renderFrame(const BackBuffer& target, int32_t w, int32_t h, const State& st, bool fullscreen, HitList& hits,
                 const ScreenDrawer& drawScreen, std::span<const Rect> area = {}, FrameMemo* memo = nullptr);

// One frame: background, anisotropic mapping onto the centred canvas, the screen, one block
// transfer from the window's back buffer to the window. While the buffer keeps the frame before,
// only the window's update region is redrawn and transferred.
void paint(HWND hwnd, BackBuffer& back, FrameMemo& memo, const State& st, bool fullscreen, HitList& hits,
           const ScreenDrawer& drawScreen);

// Zero handles stand for fonts that are not installed (the icon fonts); their glyphs are
// then drawn as vector shapes.
using FontTable = std::array<HFONT, kFontCount>;

// Chooses the installed faces and creates every font once; the three glyph fonts also go into
// the extension block, where the host expects them.
void initFonts(ExtensionBlock& ext);
const FontTable& fonts();

// "AppsUseLightTheme" of the current user; any failure reads as dark.
bool readWindowsLight();
// Dark frame flag and caption, caption text and border colours from the palette.
void applyWindowChrome(HWND hwnd, const State& st);

// The inline editor's background brush, zero when none.
extern HBRUSH editBrush;
// Recreates editBrush in the palette's edit colour and repaints the editor when it exists.
void updateEditorTheme(const State& st, HWND editor);

}  // namespace qv
