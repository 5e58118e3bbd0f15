// The keyboard on the drawn regions: Tab and Shift+Tab move a focus through the enabled regions
// of the last frame in reading order, Enter and Space press the focused one as a click does, the
// arrow keys move along its row (or a slider, or a yes/no switch's choice). The focus ring shows
// once a key was used and hides again at the next click.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contract/memory.h"
#include "draw/basics.h"

namespace qv {

inline std::string focusID;      // the region the keyboard acts on; empty when none yet
inline Rect focusRect;           // where it was last, to go on from when it disappears
inline bool focusShown = false;  // the ring shows: a key moved or used the focus
// The focus was moved off a region that went or was shut, not by the user: it follows what another
// program presses (the host's steps of a deadline) until a key or a click places it.
inline bool focusDisplaced = false;
// The blocks of the last frame whose stops are read together (readingBlocks when it was drawn).
inline std::vector<Rect> focusBlocks;
// The screens a focus moves between, shallowest first; the one the last frame showed.
enum class ScreenKind { Main, Settings, Picker };
inline ScreenKind shownScreen = ScreenKind::Main;

// One region the keyboard can reach.
struct FocusStop {
  std::string_view id;
  Rect r;
  friend bool operator==(const FocusStop&, const FocusStop&) = default;
};

// The enabled regions the keyboard reaches, each id once, in reading order: rows from top to
// bottom, each left to right. A region belongs to the row of the topmost region not yet placed
// when its vertical centre lies within that region's height. Where the frame has reading blocks,
// the regions above them come first, then each block's in turn, then the rest. The hidden
// version label is left out, and a yes/no switch is one stop, at its chosen choice.
std::vector<FocusStop> readingOrder(const HitList& hits);
// The same regions with the disabled ones and every switch choice among them, in the same order:
// what a screen reader presents.
std::vector<FocusStop> presentedOrder(const HitList& hits);
// The stop Tab (or Shift+Tab, backwards) goes to from the focus: the next one in reading order,
// round at the ends; from a focus no longer in the list, the first one after (before) where it
// was; from none, the first (last). Empty only when no region is reachable.
std::string_view nextFocus(const HitList& hits, std::string_view focus, Rect lastRect, bool backwards);
// The neighbour in the focus's row to the left (step -1) or right (+1); empty at the row's end.
// The arrows move along a row, except on a slider, which they move (and Page Up, Page Down, Home
// and End with it), and on a yes/no switch, whose choice they select.
std::string_view rowNeighbour(const HitList& hits, std::string_view focus, int step);

enum class FocusKey { Tab, ShiftTab, Press, Left, Right, Up, Down, Home, End, PageUp, PageDown };
// Handles a key on the main window's last frame; false when it did nothing.
bool onFocusKey(FocusKey key);
// Enter or Space on a region, as a screen reader's default action is too: the focus moves to it
// and it is pressed as a click presses it. False when no enabled region has the id.
bool pressRegion(std::string_view id);
// A click hides the ring; the keyboard goes on from the clicked region.
void onPointerPress(std::string_view id);
// Another program pressed a region: the keyboard stays where the user left it, unless it was
// displaced, when it goes to the pressed region (and from there to what takes its place).
void onRemotePress(std::string_view id);
// Called once a frame is published: takes the frame's reading blocks, and, while the keyboard or a
// screen reader leads (the ring shows), moves the focus where a user expects it: to a screen's
// first item when it opens, back to its opener when it closes, from a button the frame shows
// unavailable to the one that took its place (start to pause, pause to resume, resume to pause),
// and from any other region the frame shows unavailable or no longer draws to the stop that
// follows where it was.
void afterFrame();

}  // namespace qv
