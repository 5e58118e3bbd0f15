#include "core/ui/keyboard.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/screens/screens.h"
#include "core/ui/access_tree.h"
#include "core/ui/dispatcher.h"
#include "core/ui/pointer.h"

namespace qv {
namespace {

// Regions not meant to be found: no stop for the keyboard.
constexpr std::array<std::string_view, 1> kNotStops{"version_secret"};

// The button that takes a pressed one's place when the press makes it unavailable.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kSuccessors{
    {{"start", "pause"}, {"pause", "resume"}, {"resume", "pause"}}};

// The hour track steps by one hour, a page by the distance between its tick marks.
constexpr int64_t kHourPageStep = 6;
// The colour picker's field steps by a hundredth of its range, a page by a tenth; the hue bar by
// a degree, a page by thirty, up to its last whole degree.
constexpr double kPickerStep = 0.01, kPickerPageStep = 0.1;
constexpr double kHueStepDeg = 1, kHuePageStepDeg = 30, kHueLastDeg = 359;

using Row = std::vector<FocusStop>;

// The name of a yes/no switch whose choice the region is ("set_<name>_no" or "_yes"); empty for
// any other region.
std::string_view switchOf(std::string_view id) {
  constexpr std::string_view kNo = "_no", kYes = "_yes";
  if (!id.starts_with("set_")) return {};
  if (id.ends_with(kNo)) return id.substr(0, id.size() - kNo.size());
  if (id.ends_with(kYes)) return id.substr(0, id.size() - kYes.size());
  return {};
}

// The choice of a yes/no switch that is not the chosen one: the keyboard reaches a switch once, at
// its choice, as a radio group; the arrows choose.
bool unchosenSwitchChoice(int64_t i, std::string_view id) {
  return !switchOf(id).empty() && size_t(i) < hitLabels.size() && !hitLabels[size_t(i)].checked;
}

// The regions the keyboard reaches, each id once; with `all`, also those it would reach were they
// enabled, and every choice of a switch: what a screen reader presents.
std::vector<FocusStop> stopsOf(const HitList& hits, bool all = false) {
  std::vector<FocusStop> stops;
  for (int64_t i = 0; i < hits.len; ++i) {
    const HitRecord& h = hits.ptr[i];
    const std::string_view id = h.id.view();
    if ((!h.enabled && !all) || id.empty() || std::ranges::find(kNotStops, id) != kNotStops.end()) continue;
    if (!all && unchosenSwitchChoice(i, id)) continue;
    if (std::ranges::any_of(stops, [id](const FocusStop& s) { return s.id == id; })) continue;
    stops.push_back({id, {h.Left, h.Top, h.Right, h.Bottom}});
  }
  return stops;
}

std::vector<Row> rowsOf(std::vector<FocusStop> stops) {
  std::ranges::stable_sort(stops, [](const FocusStop& a, const FocusStop& b) {
    return a.r.Top != b.r.Top ? a.r.Top < b.r.Top : a.r.Left < b.r.Left;
  });
  std::vector<Row> rows;
  while (!stops.empty()) {
    const Rect anchor = stops.front().r;
    const auto inRow = [&anchor](const FocusStop& s) {
      const int32_t centre = s.r.Top + (s.r.Bottom - s.r.Top) / 2;
      return centre >= anchor.Top && centre < anchor.Bottom;
    };
    Row row;
    std::ranges::copy_if(stops, std::back_inserter(row), inRow);
    std::erase_if(stops, inRow);
    // A region whose centre lies outside its own height (an empty one) still gets a row.
    if (row.empty()) {
      row.push_back(stops.front());
      stops.erase(stops.begin());
    }
    std::ranges::stable_sort(row, {}, [](const FocusStop& s) { return s.r.Left; });
    rows.push_back(std::move(row));
  }
  return rows;
}

int32_t centreY(Rect r) { return r.Top + (r.Bottom - r.Top) / 2; }

bool centreIn(Rect block, Rect r) {
  const int32_t x = r.Left + (r.Right - r.Left) / 2, y = centreY(r);
  return x >= block.Left && x < block.Right && y >= block.Top && y < block.Bottom;
}

// The rows in reading order: without blocks, rowsOf; with them, the stops above the blocks, each
// block's stops in turn, then the rest.
std::vector<Row> orderedRows(std::vector<FocusStop> stops) {
  if (focusBlocks.empty()) return rowsOf(std::move(stops));
  const int32_t blocksTop = std::ranges::min(focusBlocks, {}, &Rect::Top).Top;
  std::vector<std::vector<FocusStop>> inBlock(focusBlocks.size());
  std::vector<FocusStop> above, rest;
  for (const FocusStop& s : stops) {
    const auto block = std::ranges::find_if(focusBlocks, [&s](Rect b) { return centreIn(b, s.r); });
    if (block != focusBlocks.end())
      inBlock[size_t(block - focusBlocks.begin())].push_back(s);
    else
      (centreY(s.r) < blocksTop ? above : rest).push_back(s);
  }
  std::vector<Row> rows = rowsOf(std::move(above));
  for (std::vector<FocusStop>& group : inBlock) std::ranges::move(rowsOf(std::move(group)), std::back_inserter(rows));
  std::ranges::move(rowsOf(std::move(rest)), std::back_inserter(rows));
  return rows;
}

std::vector<FocusStop> flatten(const std::vector<Row>& rows) {
  std::vector<FocusStop> order;
  for (const Row& row : rows) order.insert(order.end(), row.begin(), row.end());
  return order;
}

const HitRecord* enabledHit(std::string_view id) {
  for (int64_t i = 0; i < hits.len; ++i)
    if (hits.ptr[i].enabled && hits.ptr[i].id.view() == id) return &hits.ptr[i];
  return nullptr;
}

void focusOn(std::string_view id) {
  focusDisplaced = false;
  focusID = id;
  if (const HitRecord* h = enabledHit(id)) focusRect = {h->Left, h->Top, h->Right, h->Bottom};
  focusShown = true;
  seam().repaint();
}

// A slider's keys: the hour track and the colour picker's field and hue bar. False for any other
// region or key.
bool moveSlider(std::string_view id, FocusKey key) {
  if (id == "hour_slider") {
    int64_t to = hourDraft;
    switch (key) {
      case FocusKey::Right:
      case FocusKey::Up: to += 1; break;
      case FocusKey::Left:
      case FocusKey::Down: to -= 1; break;
      case FocusKey::PageUp: to += kHourPageStep; break;
      case FocusKey::PageDown: to -= kHourPageStep; break;
      case FocusKey::Home: to = 0; break;
      case FocusKey::End: to = kMaxHours; break;
      default: return false;
    }
    setHourLive(to, true);  // clamped to the track there
    return true;
  }
  if (id == "picker_sv") {
    switch (key) {
      case FocusKey::Right: pickerSat += kPickerStep; break;
      case FocusKey::Left: pickerSat -= kPickerStep; break;
      case FocusKey::Up: pickerVal += kPickerStep; break;
      case FocusKey::Down: pickerVal -= kPickerStep; break;
      case FocusKey::PageUp: pickerVal += kPickerPageStep; break;
      case FocusKey::PageDown: pickerVal -= kPickerPageStep; break;
      case FocusKey::Home: pickerSat = 0; break;
      case FocusKey::End: pickerSat = 1; break;
      default: return false;
    }
    pickerSat = std::clamp(pickerSat, 0.0, 1.0);
    pickerVal = std::clamp(pickerVal, 0.0, 1.0);
    seam().repaint();
    return true;
  }
  if (id == "picker_hue") {
    // The bar runs down from hue 0: Down moves the mark down.
    switch (key) {
      case FocusKey::Down:
      case FocusKey::Right: pickerHue += kHueStepDeg; break;
      case FocusKey::Up:
      case FocusKey::Left: pickerHue -= kHueStepDeg; break;
      case FocusKey::PageDown: pickerHue += kHuePageStepDeg; break;
      case FocusKey::PageUp: pickerHue -= kHuePageStepDeg; break;
      case FocusKey::Home: pickerHue = 0; break;
      case FocusKey::End: pickerHue = kHueLastDeg; break;
      default: return false;
    }
    pickerHue = std::clamp(pickerHue, 0.0, kHueLastDeg);
    seam().repaint();
    return true;
  }
  return false;
}

// An arrow on a choice of a yes/no switch ("set_<name>_no" or "_yes"): the choice before it
// (left, up) or after it (right, down), selected. Empty for any other region or key.
std::string switchChoice(std::string_view id, FocusKey key) {
  const std::string_view name = switchOf(id);
  if (name.empty()) return {};
  switch (key) {
    case FocusKey::Left:
    case FocusKey::Up: return std::string(name) + "_no";
    case FocusKey::Right:
    case FocusKey::Down: return std::string(name) + "_yes";
    default: return {};
  }
}

ScreenKind screenInView() {
  if (pickerOpen) return ScreenKind::Picker;
  return settingsOpen ? ScreenKind::Settings : ScreenKind::Main;
}

// Where the focus goes when the screen in view changes from `was` to `now`: a new screen's first
// item, or the button that opened the screen that closed.
std::string_view focusAfterScreenChange(ScreenKind was, ScreenKind now) {
  if (now == ScreenKind::Picker) return "picker_sv";
  if (now == ScreenKind::Settings) {
    if (was == ScreenKind::Main) return "custom_accent";
    return pickerTarget == PickerTarget::Hint ? "custom_hint" : "custom_accent";
  }
  return "settings";
}

bool drawn(std::string_view id) {
  for (int64_t i = 0; i < hits.len; ++i)
    if (hits.ptr[i].id.view() == id) return true;
  return false;
}

}  // namespace

std::vector<FocusStop> readingOrder(const HitList& hits) { return flatten(orderedRows(stopsOf(hits))); }

std::vector<FocusStop> presentedOrder(const HitList& hits) { return flatten(orderedRows(stopsOf(hits, true))); }

bool pressRegion(std::string_view id) {
  if (!enabledHit(id)) return false;
  focusOn(id);
  if (openInputBox(id)) return true;
  // Sliders move with the arrow keys.
  if (id != "hour_slider" && id != "picker_sv" && id != "picker_hue") invoke(id);
  seam().repaint();
  return true;
}

std::string_view nextFocus(const HitList& hits, std::string_view focus, Rect lastRect, bool backwards) {
  std::vector<FocusStop> stops = stopsOf(hits);
  if (stops.empty()) return {};
  const bool known = std::ranges::any_of(stops, [focus](const FocusStop& s) { return s.id == focus; });
  // A focus that is gone stands in the order where it was, as an empty id, so that the keys go on
  // from there.
  if (!known && !focus.empty()) stops.push_back({{}, lastRect});
  const std::vector<FocusStop> order = flatten(orderedRows(std::move(stops)));
  const auto at = std::ranges::find(order, known ? focus : std::string_view(), &FocusStop::id);
  if (at == order.end()) return backwards ? order.back().id : order.front().id;
  const auto n = std::ptrdiff_t(order.size()), i = at - order.begin();
  const std::string_view next = order[size_t((i + (backwards ? n - 1 : 1)) % n)].id;
  // Past the stand-in of a gone focus, once round.
  return next.empty() ? order[size_t((i + (backwards ? n - 2 : 2)) % n)].id : next;
}

std::string_view rowNeighbour(const HitList& hits, std::string_view focus, int step) {
  for (const Row& row : orderedRows(stopsOf(hits))) {
    const auto at = std::ranges::find(row, focus, &FocusStop::id);
    if (at == row.end()) continue;
    const std::ptrdiff_t i = (at - row.begin()) + step;
    return i >= 0 && i < std::ptrdiff_t(row.size()) ? row[size_t(i)].id : std::string_view();
  }
  return {};
}

bool onFocusKey(FocusKey key) {
  switch (key) {
    case FocusKey::Tab:
    case FocusKey::ShiftTab: {
      const std::string_view next = nextFocus(hits, focusID, focusRect, key == FocusKey::ShiftTab);
      if (next.empty()) return false;
      focusOn(std::string(next));
      return true;
    }
    case FocusKey::Press: return pressRegion(std::string(focusID));
    default: break;
  }
  if (!enabledHit(focusID)) return false;
  if (moveSlider(focusID, key)) {
    focusOn(std::string(focusID));
    return true;
  }
  if (const std::string choice = switchChoice(focusID, key); !choice.empty()) return pressRegion(choice);
  // Up and Down step a numeric box as the wheel does.
  if ((key == FocusKey::Up || key == FocusKey::Down) && stepField(focusID, key == FocusKey::Up ? 1 : -1)) {
    focusOn(std::string(focusID));
    return true;
  }
  if (key != FocusKey::Left && key != FocusKey::Right) return false;
  const std::string_view next = rowNeighbour(hits, focusID, key == FocusKey::Left ? -1 : 1);
  if (next.empty()) return false;
  focusOn(std::string(next));
  return true;
}

void afterFrame() {
  focusBlocks = readingBlocks(fullscreen);
  const ScreenKind was = std::exchange(shownScreen, screenInView());
  if (!focusShown) return;
  std::string_view to;
  if (shownScreen != was) {
    to = focusAfterScreenChange(was, shownScreen);
  } else if (!focusID.empty() && !enabledHit(focusID)) {
    // A pressed button's own successor; else, for one shut or gone with the part of the page that
    // held it (the planner's opener once a deadline applies, the date box once it runs), the stop
    // that follows where it was, as Tab would go on: never nothing.
    const auto successor = std::ranges::find(kSuccessors, std::string_view(focusID), [](const auto& s) { return s.first; });
    const bool displaced = successor == kSuccessors.end() || !drawn(focusID);
    to = displaced ? nextFocus(hits, focusID, focusRect, false) : successor->second;
    if (!to.empty() && enabledHit(to)) {
      const bool wasDisplaced = focusDisplaced;
      focusOn(std::string(to));
      focusDisplaced = displaced || wasDisplaced;
    }
    return;
  }
  if (!to.empty() && enabledHit(to)) focusOn(std::string(to));
}

void onRemotePress(std::string_view id) {
  const HitRecord* h = enabledHit(id);
  if (!focusShown || !focusDisplaced || !h) return;
  focusID = id;
  focusRect = {h->Left, h->Top, h->Right, h->Bottom};
}

void onPointerPress(std::string_view id) {
  focusDisplaced = false;
  const bool wasShown = std::exchange(focusShown, false);
  if (!id.empty()) {
    focusID = id;
    if (const HitRecord* h = enabledHit(id)) focusRect = {h->Left, h->Top, h->Right, h->Bottom};
  }
  if (wasShown) seam().repaint();
}

}  // namespace qv
