/*
 * Turns pointer positions into actions by looking them up among the regions recorded in hits. A
 * press opens an inline editor, starts a drag or marks a region as pressed. Moves then feed the
 * drag or the hover state, and the release ends the drag or invokes the region if it is still
 * under the pointer. dragKind decides which path a move or release takes, so beginHit sets it
 * before calling updateDrag and cancelDrag clears it.
 */
#include "core/ui/pointer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/local_time.h"
#include "core/canvas/widgets.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/screens/picker.h"
#include "core/screens/screens.h"
#include "core/ui/dispatcher.h"
#include "core/ui/editor.h"
#include "core/ui/keyboard.h"
#include "draw/hits.h"

namespace qv {
namespace {


const HitRecord* firstHitWithId(std::string_view id) {
  for (int64_t i = 0; i < hits.len; ++i)
    if (hits.ptr[i].id.view() == id) return &hits.ptr[i];
  return nullptr;
}

}  // namespace

bool openInputBox(std::string_view id) {
  const std::optional<std::string_view> field = editedField(id);
  if (!field) return false;
  // When no region with this id is recorded, no editor opens, yet the result is still true, so
  // beginHit does not go on to treat the box as a button.
  if (const HitRecord* h = firstHitWithId(id)) startEditor(*field, Rect{h->Left, h->Top, h->Right, h->Bottom});
  return true;
}

void beginHit(std::string_view id, int32_t x, int32_t y) {
  if (id.empty() || openInputBox(id)) return;
  if (id == "hour_slider") {
    dragKind = DragKind::Hour;
    // hourValueAt never returns -1, so the updateDrag below applies the hour even when the press
    // lands on 0.
    dragValue = -1;
  } else if (id == "picker_sv") {
    dragKind = DragKind::PickerField;
  } else if (id == "picker_hue") {
    dragKind = DragKind::PickerHue;
  } else {
    pressedID = id;
    seam().captureMouse();
    seam().repaint();
    return;
  }
  seam().captureMouse();
  updateDrag(x, y);
}

void updateDrag(int32_t x, int32_t y) {
  if (dragKind == DragKind::Hour) {
    const int64_t v = hourValueAt(x);
    if (v == dragValue) return;
    dragValue = v;
    setHourLive(v, false);
  } else if (dragKind == DragKind::PickerField) {
    pickerSat = std::clamp(double(x - pickerLeft(fullscreen)) / kPickerFieldWidth, 0.0, 1.0);
    pickerVal = std::clamp(1.0 - double(y - kPickerDragTop) / kPickerDragHeight, 0.0, 1.0);
    seam().repaint();
  } else if (dragKind == DragKind::PickerHue) {
    // Stops short of 360, which is the same hue as 0; halfway down gives 180.
    pickerHue = std::clamp(double(y - kPickerDragTop) * 360.0 / kPickerDragHeight, 0.0, 359.9);
    seam().repaint();
  }
}

void endDrag() {
  // The hour follows the pointer unsaved; the drag stores it once.
  if (dragKind == DragKind::Hour) saveState();
  // Comes after the test above, because it resets dragKind.
  cancelDrag();
  seam().repaint();
}

void cancelDrag() {
  dragKind = DragKind::None;
  dragValue = -1;
  seam().releaseMouse();
}

int64_t hourValueAt(int32_t x) {
  const Rect track = hourTrackRect(fullscreen);
  const int32_t lo = track.Left, hi = track.Right;
  // Rounds to the nearest hour: if kMaxHours were 24 and the track 480 wide, 30 past its left edge
  // would give 1.5 and so hour 2.
  const double v = double(std::clamp(x, lo, hi) - lo) * double(kMaxHours) / double(hi - lo);
  return std::clamp<int64_t>(std::lround(v), 0, kMaxHours);
}

bool stepField(std::string_view id, int64_t step) {
  // The time drafts stop at their limits; they do not wrap.
  const auto nudge = [step](int64_t& draft, int64_t hi) {
    draft = std::clamp<int64_t>(draft + step, 0, hi);
    seam().repaint();
    return true;
  };
  const std::optional<std::string_view> field = editedField(id);
  // An empty optional equals none of these names, so an id without an edit field falls through to
  // the slider test.
  if (field == "hh") return nudge(hhDraft, kLastHour);
  if (field == "mm") return nudge(mmDraft, kLastMinute);
  if (field == "ss") return nudge(ssDraft, kLastSecond);
  if (field == "day") {
    // Once started, the day stays as it is, but the step still counts as handled.
    if (!st.Started) setDay(dayDraft + step);
    return true;
  }
  if (field == "hour" || id == "hour_slider") {
    setHourLive(hourDraft + step, true);
    return true;
  }
  return false;
}

void wheelAdjust(int32_t delta) {
  const Point p = seam().cursorLogical();
  (void)stepField(hitAt(hits, p.X, p.Y), delta < 0 ? -1 : 1);
}

CursorChoice onMouseMove(Point p) {
  if (dragKind != DragKind::None) {
    updateDrag(p.X, p.Y);
    // hoverID is left alone during a drag; the first move afterwards brings it up to date.
    return CursorChoice::Keep;
  }
  const std::string_view id = hitAt(hits, p.X, p.Y);
  if (id != hoverID) {
    hoverID = id;
    seam().repaint();
  }
  return id.empty() ? CursorChoice::Arrow : CursorChoice::Hand;
}

void onButtonDown(Point p, ClickSource source) {
  const std::string_view id = hitAt(hits, p.X, p.Y);
  // Another program's click is no sign of where the user is: the keyboard stays, unless it had no
  // place of the user's left.
  if (source == ClickSource::User) {
    onPointerPress(id);
  } else {
    onRemotePress(id);
  }
  beginHit(id, p.X, p.Y);
}

void onButtonUp(Point p) {
  if (dragKind != DragKind::None) {
    endDrag();
    return;
  }
  const std::string_view id = hitAt(hits, p.X, p.Y);
  const std::string pressed = std::exchange(pressedID, std::string());
  seam().releaseMouse();
  // Both ids are empty when a release without a press lands outside every region, so equality
  // alone would invoke nothing's id.
  if (!pressed.empty() && pressed == id) {
    invoke(id);
  } else {
    seam().repaint();
  }
}

}  // namespace qv
