// Pointer input on the drawn regions: hover, clicks (a press and a release on the same
// region), drags of the hour slider and the colour picker, and wheel steps on numeric fields.
// Positions are logical; the window converts its messages first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "draw/basics.h"

namespace qv {

inline std::string hoverID;    // enabled region under the pointer
inline std::string pressedID;  // region pressed and not yet released
enum class DragKind { None, Hour, PickerField, PickerHue };
inline DragKind dragKind = DragKind::None;
inline int64_t dragValue = -1; // last hour applied during an hour drag

void beginHit(std::string_view id, int32_t x, int32_t y);
// A press on an input box opens the inline editor over the first region of its id; true when id
// is an input box.
bool openInputBox(std::string_view id);
void updateDrag(int32_t x, int32_t y);
// Ends a drag at release; an hour drag stores the state once, here.
void endDrag();
// Ends a drag without storing (reset and fullscreen toggling).
void cancelDrag();
// The hour under x on the drawn track of the view (hourTrackRect), 0 to kMaxHours.
int64_t hourValueAt(int32_t x);
// One step up (+1) or down (-1) of the numeric field the region shows (a time box stops at its
// limits, the day and hour boxes and the hour track take their own bounds); false when the region
// shows none.
bool stepField(std::string_view id, int64_t step);
// One step per message, by the sign of delta, on the field under the pointer.
void wheelAdjust(int32_t delta);

// The main window's pointer messages. onMouseMove says which cursor to show: none during a
// drag, the hand over an enabled region, else the arrow.
enum class CursorChoice { Keep, Arrow, Hand };
CursorChoice onMouseMove(Point p);
// Who pressed: the user, or another program sending the window a click (the host carries out its
// widget's buttons so) while the keyboard is elsewhere.
enum class ClickSource { User, Remote };
void onButtonDown(Point p, ClickSource source = ClickSource::User);
void onButtonUp(Point p);

}  // namespace qv
