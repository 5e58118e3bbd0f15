// Where the core's window opens and where its inline editor sits over the drawn canvas.
#pragma once

#include <cstdint>

#include "draw/basics.h"
#include "draw/layout.h"

namespace qv {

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
