// The Windows half of the canvas: back buffer and frame, pointer mapping on the main window,
// and the theme's effects on the window frame and the inline editor.
#pragma once

#include <windows.h>

#include <functional>

#include "contract/memory.h"
#include "core/canvas/layout.h"
#include "core/canvas/painter.h"
#include "core/canvas/palette.h"

namespace qv {

// The back buffer, all zero while none exists; sized to the client area in device pixels.
extern HDC backDC;
extern HBITMAP backBmp;
extern HGDIOBJ backOld;
extern int32_t backW, backH;

void ensureBack(HDC dc, int32_t w, int32_t h);
void cleanupBack();

// Draws the header and the current screen in logical units; the hit list is already empty.
using ScreenDrawer = std::function<void(Painter& dc, const Palette& p)>;

// Everything of a frame but the transfer: background over w x h device pixels, anisotropic
// mapping onto the centred canvas, the screen; the target is back in MM_TEXT afterwards.
void renderFrame(HDC target, int32_t w, int32_t h, const State& st, bool fullscreen, HitList& hits,
                 const ScreenDrawer& drawScreen);

// One frame: background, anisotropic mapping onto the centred canvas, the screen, one block
// transfer to the window.
void paint(HWND hwnd, const State& st, bool fullscreen, HitList& hits, const ScreenDrawer& drawScreen);

// Pointer mapping against the window's current client size.
Point logicalPoint(HWND hwnd, LPARAM lParam, bool fullscreen);
Point screenPointToLogical(HWND hwnd, POINT pt, bool fullscreen);
RECT logicalToPhysical(HWND hwnd, Rect r, bool fullscreen);

// "AppsUseLightTheme" of the current user; any failure reads as dark.
bool readWindowsLight();
// Dark frame flag and caption, caption text and border colours from the palette.
void applyWindowChrome(HWND hwnd, const State& st);

// The inline editor's background brush, zero when none.
extern HBRUSH editBrush;
// Recreates editBrush in the palette's edit colour and repaints the editor when it exists.
void updateEditorTheme(const State& st, HWND editor);

}  // namespace qv
