// Immediate-mode widgets: each draws itself from its arguments and the pointer state and
// registers its clickable region in the frame's hit list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/memory.h"
#include "core/canvas/font_table.h"
#include "core/canvas/palette.h"
#include "draw/accessible.h"
#include "draw/painter.h"

namespace qv {

// Gives a region id a process-lifetime copy, so the host can read the list at any time.
using InternFn = TextRef (*)(std::string_view);

// Ids of the region under the pointer, of the one held pressed and of the one whose keyboard
// focus ring shows; empty when none.
struct PointerState {
  std::string_view hoverID;
  std::string_view pressedID;
  std::string_view ringID;
};

// What a screen reader is told of a region, given by the call that adds it: its role, its name
// as drawn (for an icon the word a sighted user reads into it), whether it is chosen (a check
// box or radio button checked, a tab shown, a button held on) and the value it shows.
struct RegionLabel {
  AccessRole role = AccessRole::PushButton;
  std::string name;
  bool checked = false;
  std::string value;
  friend bool operator==(const RegionLabel&, const RegionLabel&) = default;
};

// A text a screen reader reads where it is drawn (canvas pixels); `key` names it in the tree.
struct ReadText {
  std::string_view key;
  std::string name;
  Rect r;
};

// Everything a screen draws with during one frame.
struct Canvas {
  Painter& dc;
  Palette p;
  HitList& hits;
  InternFn intern;
  PointerState pointer;
  std::string_view activeField;  // the field the inline editor is editing, empty when none
  bool wide = false;             // the fullscreen view's canvas
  // When given, one label per region added, in the hit list's order; cleared with the list.
  std::vector<RegionLabel>* labels = nullptr;
};

void addHit(Canvas& c, std::string_view id, Rect r, bool enabled, RegionLabel label);

// How a button is filled and edged when it is neither active nor disabled. GhostAccentHover is
// the ghost look edged with the accent instead of the hint colour while hovered.
enum class ButtonLook { Card, Ghost, Primary, Soft, GhostAccentHover };

// `readName`: what a screen reader hears when the label is only a symbol ("+1"); empty for the label.
void drawButton(Canvas& c, std::string_view id, std::string_view label, Rect r, ButtonLook look, bool enabled,
                bool active, std::string_view readName = {});
void drawTab(Canvas& c, std::string_view id, std::string_view label, Rect r, bool active, bool enabled);
// An input box for the inline editor's field; its region is editId(field).
void drawInput(Canvas& c, std::string_view field, std::string_view label, std::string_view value, Rect r,
               bool enabled);
// The region id of an input box, and the field of a region id (nothing when it is no input box).
std::string editId(std::string_view field);
std::optional<std::string_view> editedField(std::string_view id);
// A theme's dot; `name` is what a screen reader calls the theme.
void drawThemeDot(Canvas& c, std::string_view id, std::string_view name, Color color, int32_t cx, int32_t cy,
                  bool active);
enum class IconKind { Pin, Gear, Compact };
void drawIconButton(Canvas& c, std::string_view id, Rect r, bool active, IconKind icon);

// The keyboard focus ring around the first enabled region of the frame with the ring's id, drawn
// last over everything in focusRingColor; nothing without such a region.
void drawFocusRing(Canvas& c);

}  // namespace qv
