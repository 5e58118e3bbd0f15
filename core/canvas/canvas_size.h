// The core's two canvases: the normal window and the wider fullscreen view.
#pragma once

#include <cstdint>

#include "draw/basics.h"
#include "draw/layout.h"

namespace qv {

inline constexpr int32_t normalW = 1160;
inline constexpr int32_t normalH = 900;
inline constexpr int32_t wideW = 1600;
inline constexpr int32_t wideH = 900;

// The fullscreen view draws on the wide canvas, the normal window on the normal one.
constexpr CanvasSize logicalSize(bool fullscreen) {
  return fullscreen ? CanvasSize{wideW, wideH} : CanvasSize{normalW, normalH};
}

// Where the window opens at `dpi`: its client the normal canvas scaled for the DPI, so that it draws
// one to one at 100 %, inside `frame` (what the system adds around a client area at that DPI, as
// insets: negative left and top), cut to what `work` (the primary work area) holds, centred on it
// (halves truncated).
Rect firstWindowRect(int32_t dpi, Rect work, Rect frame);

// The inline edit control over a drawn input box: its client rectangle and its font's height in
// pixels, for a client of w x h drawing the canvas. Its insets and font follow the drawing's scale,
// not the DPI: a window cut to a smaller work area draws smaller than its DPI says.
struct EditorPlacement {
  Rect box;
  int32_t fontPx;
  friend bool operator==(const EditorPlacement&, const EditorPlacement&) = default;
};
EditorPlacement editorPlacement(Rect logicalBox, int32_t w, int32_t h, CanvasSize canvas);

}  // namespace qv
