#include "draw/pixel_memo.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Bookkeeping of one entry beyond its pixels and key: list node, index node, the entry itself.
constexpr size_t kEntryOverhead = 160;

Rect intersect(Rect a, Rect b) {
  const Rect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
  return r.Left < r.Right && r.Top < r.Bottom ? r : Rect{};
}

bool empty(Rect r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

std::vector<uint32_t> copyOut(const PixelSurface& s, Rect r) {
  std::vector<uint32_t> out;
  out.reserve(size_t(r.width()) * size_t(r.height()));
  for (int32_t y = r.Top; y < r.Bottom; ++y) out.insert(out.end(), s.row(y) + r.Left, s.row(y) + r.Right);
  return out;
}

void copyIn(const PixelSurface& s, Rect r, const uint32_t* px) {
  for (int32_t y = r.Top; y < r.Bottom; ++y, px += r.width())
    std::memcpy(s.row(y) + r.Left, px, size_t(r.width()) * sizeof(uint32_t));
}

void fill(const PixelSurface& s, Rect r, uint32_t value) {
  for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill(s.row(y) + r.Left, s.row(y) + r.Right, value);
}

// Grows ink by the pixels of r where now (laid out as copyOut gives it) differs from was(i), what
// its i-th pixel was.
template <class Was>
void addChanged(Rect& ink, Rect r, Was was, const std::vector<uint32_t>& now) {
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const size_t row = size_t(y - r.Top) * size_t(r.width());
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const size_t i = row + size_t(x - r.Left);
      if (was(i) == now[i]) continue;
      if (empty(ink)) {
        ink = {x, y, x + 1, y + 1};
      } else {
        ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
      }
    }
  }
}

// The part of src (laid out over r) that lies in sub, laid out the same way.
std::vector<uint32_t> crop(const std::vector<uint32_t>& src, Rect r, Rect sub) {
  std::vector<uint32_t> out;
  out.reserve(size_t(sub.width()) * size_t(sub.height()));
  for (int32_t y = sub.Top; y < sub.Bottom; ++y) {
    const auto first = src.begin() + ptrdiff_t(size_t(y - r.Top) * size_t(r.width()) + size_t(sub.Left - r.Left));
    out.insert(out.end(), first, first + sub.width());
  }
  return out;
}

}  // namespace

size_t PixelMemo::Entry::bytes() const {
  return kEntryOverhead + key.size() + (before.size() + after.size()) * sizeof(uint32_t);
}

void PixelMemo::enter(const MemoScope& scope) {
  if (scoped_ && scope == scope_) return;
  clear();
  scope_ = scope;
  scoped_ = true;
}

void PixelMemo::limitTo(size_t limit) {
  limit_ = limit;
  evictTo(limit_);
}

void PixelMemo::clear() {
  index_.clear();
  order_.clear();
  bytes_ = 0;
}

bool PixelMemo::matches(const PixelSurface& s, const Entry& e) const {
  const Rect& r = e.ink;
  if (e.uniformBefore) {
    // Differences gathered over a whole row without a branch per pixel, which the compiler
    // turns into vector instructions.
    const uint32_t v = e.before[0];
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      const uint32_t* row = s.row(y) + r.Left;
      uint32_t differ = 0;
      for (int32_t x = 0; x < r.width(); ++x) differ |= row[x] ^ v;
      if (differ) return false;
    }
    return true;
  }
  const uint32_t* px = e.before.data();
  for (int32_t y = r.Top; y < r.Bottom; ++y, px += r.width())
    if (std::memcmp(s.row(y) + r.Left, px, size_t(r.width()) * sizeof(uint32_t)) != 0) return false;
  return true;
}

MemoOutcome PixelMemo::draw(const PixelSurface& s, const std::string& key, Rect want, Color trial,
                            const std::function<void()>& draw) {
  const Rect box = intersect(want, {0, 0, s.w, s.h});
  if (empty(box)) {
    draw();
    return counted(MemoOutcome::Uncached);
  }
  const auto [first, last] = index_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    const Order::iterator e = it->second;
    if (e->drawOnly) {
      draw();
      return counted(MemoOutcome::Uncached);
    }
    if (!matches(s, *e)) continue;
    if (!empty(e->ink)) copyIn(s, e->ink, e->after.data());
    order_.splice(order_.begin(), order_, e);
    return counted(MemoOutcome::Hit);
  }

  // Once over the trial colour, then for real over what was there.
  const std::vector<uint32_t> before = copyOut(s, box);
  fill(s, box, trial);
  draw();
  const std::vector<uint32_t> overTrial = copyOut(s, box);
  copyIn(s, box, before.data());
  draw();
  const std::vector<uint32_t> after = copyOut(s, box);

  Entry e;
  e.key = key;
  addChanged(e.ink, box, [&](size_t i) { return before[i]; }, after);
  addChanged(e.ink, box, [trial](size_t) { return trial; }, overTrial);
  // A side of box cut off by the surface's edge has nothing beyond it to reach.
  e.drawOnly = !empty(e.ink) && ((box.Left == want.Left && e.ink.Left == box.Left) ||
                                 (box.Top == want.Top && e.ink.Top == box.Top) ||
                                 (box.Right == want.Right && e.ink.Right == box.Right) ||
                                 (box.Bottom == want.Bottom && e.ink.Bottom == box.Bottom));
  if (!e.drawOnly && !empty(e.ink)) {
    e.before = crop(before, box, e.ink);
    e.after = crop(after, box, e.ink);
    const uint32_t v = e.before[0];
    e.uniformBefore = std::all_of(e.before.begin(), e.before.end(), [v](uint32_t p) { return p == v; });
    if (e.uniformBefore) e.before.assign(1, v);
  }
  // Pixels a quarter of the limit would push out most others: such a drawing is drawn each time
  // rather than tried again on every frame.
  if (e.bytes() > limit_ / 4) {
    e.drawOnly = true;
    e.before.clear();
    e.before.shrink_to_fit();
    e.after.clear();
    e.after.shrink_to_fit();
  }
  keep(std::move(e));
  return counted(MemoOutcome::Miss);
}

MemoOutcome PixelMemo::counted(MemoOutcome o) {
  ++(o == MemoOutcome::Hit ? counts_.hits : o == MemoOutcome::Miss ? counts_.misses : counts_.uncached);
  return o;
}

void PixelMemo::keep(Entry e) {
  bytes_ += e.bytes();
  order_.push_front(std::move(e));
  index_.emplace(order_.front().key, order_.begin());
  evictTo(limit_);
}

void PixelMemo::evictTo(size_t limit) {
  while (bytes_ > limit && !order_.empty()) {
    const Order::iterator last = std::prev(order_.end());
    const auto [first, end] = index_.equal_range(last->key);
    for (auto it = first; it != end; ++it) {
      if (it->second == last) {
        index_.erase(it);
        break;
      }
    }
    bytes_ -= last->bytes();
    order_.erase(last);
  }
}

}  // namespace qv
