#include "core/ui/keyboard.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/ui/dispatcher.h"
#include "core/ui/pointer.h"

namespace qv {
namespace {

// Regions a pointer drags or that are not meant to be found: no stop for the keyboard.
constexpr std::array<std::string_view, 3> kNotStops{"picker_sv", "picker_hue", "version_secret"};

using Row = std::vector<FocusStop>;

// The regions the keyboard reaches, each id once; with `disabled`, also those it would reach
// were they enabled.
std::vector<FocusStop> stopsOf(const HitList& hits, bool disabled = false) {
  std::vector<FocusStop> stops;
  for (int64_t i = 0; i < hits.len; ++i) {
    const HitRecord& h = hits.ptr[i];
    const std::string_view id = h.id.view();
    if ((!h.enabled && !disabled) || id.empty() || std::ranges::find(kNotStops, id) != kNotStops.end()) continue;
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
  focusID = id;
  if (const HitRecord* h = enabledHit(id)) focusRect = {h->Left, h->Top, h->Right, h->Bottom};
  focusShown = true;
  seam().repaint();
}

}  // namespace

std::vector<FocusStop> readingOrder(const HitList& hits) { return flatten(rowsOf(stopsOf(hits))); }

std::vector<FocusStop> presentedOrder(const HitList& hits) { return flatten(rowsOf(stopsOf(hits, true))); }

bool pressRegion(std::string_view id) {
  if (!enabledHit(id)) return false;
  focusOn(id);
  if (openInputBox(id)) return true;
  // The hour track moves with the arrow keys; the picker's surfaces are no stops.
  if (id != "hour_slider") invoke(id);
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
  const std::vector<FocusStop> order = flatten(rowsOf(std::move(stops)));
  const auto at = std::ranges::find(order, known ? focus : std::string_view(), &FocusStop::id);
  if (at == order.end()) return backwards ? order.back().id : order.front().id;
  const auto n = std::ptrdiff_t(order.size()), i = at - order.begin();
  const std::string_view next = order[size_t((i + (backwards ? n - 1 : 1)) % n)].id;
  // Past the stand-in of a gone focus, once round.
  return next.empty() ? order[size_t((i + (backwards ? n - 2 : 2)) % n)].id : next;
}

std::string_view rowNeighbour(const HitList& hits, std::string_view focus, int step) {
  for (const Row& row : rowsOf(stopsOf(hits))) {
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
    case FocusKey::Left:
    case FocusKey::Right: {
      const int step = key == FocusKey::Left ? -1 : 1;
      if (!enabledHit(focusID)) return false;
      if (focusID == "hour_slider") {
        setHourLive(hourDraft + step, true);
        focusOn(std::string(focusID));
        return true;
      }
      const std::string_view next = rowNeighbour(hits, focusID, step);
      if (next.empty()) return false;
      focusOn(std::string(next));
      return true;
    }
  }
  return false;
}

void onPointerPress(std::string_view id) {
  const bool wasShown = std::exchange(focusShown, false);
  if (!id.empty()) {
    focusID = id;
    if (const HitRecord* h = enabledHit(id)) focusRect = {h->Left, h->Top, h->Right, h->Bottom};
  }
  if (wasShown) seam().repaint();
}

}  // namespace qv
