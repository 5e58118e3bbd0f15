#include "draw/hits.h"

#include <algorithm>

namespace qv {

namespace {
constexpr int64_t kFirstCapacity = 64;
}

void resetHits(HitList& hits) { hits.len = 0; }

void appendHit(HitList& hits, TextRef id, Rect r, bool enabled) {
  if (hits.len == hits.cap) {
    const int64_t cap = hits.cap ? hits.cap * 2 : kFirstCapacity;
    auto* grown = new HitRecord[size_t(cap)];
    std::copy(hits.ptr, hits.ptr + hits.len, grown);
    delete[] hits.ptr;
    hits.ptr = grown;
    hits.cap = cap;
  }
  HitRecord& h = hits.ptr[hits.len];
  h.id = id;
  h.Left = r.Left, h.Top = r.Top, h.Right = r.Right, h.Bottom = r.Bottom;
  h.enabled = enabled ? 1 : 0;
  ++hits.len;
}

std::string_view hitAt(const HitList& hits, int32_t x, int32_t y) {
  for (int64_t i = hits.len - 1; i >= 0; --i) {
    const HitRecord& h = hits.ptr[i];
    if (h.enabled && h.Left <= x && x < h.Right && h.Top <= y && y < h.Bottom) return h.id.view();
  }
  return {};
}

void releaseHits(HitList& hits) {
  delete[] hits.ptr;
  hits = HitList{};
}

}  // namespace qv
