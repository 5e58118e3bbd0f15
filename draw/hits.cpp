#include "draw/hits.h"

#include <algorithm>

namespace qv {

namespace {
constexpr int64_t kFirstCapacity = 64;
}

void resetHits(HitList& hits) { hits.len = 0; }

namespace {

// Room for `need` records, the ones held kept.
void reserveHits(HitList& hits, int64_t need) {
  if (need <= hits.cap) return;
  int64_t cap = hits.cap ? hits.cap : kFirstCapacity;
  while (cap < need) cap *= 2;
  auto* grown = new HitRecord[size_t(cap)];
  std::copy(hits.ptr, hits.ptr + hits.len, grown);
  delete[] hits.ptr;
  hits.ptr = grown;
  hits.cap = cap;
}

}  // namespace

void appendHit(HitList& hits, TextRef id, Rect r, bool enabled) {
  reserveHits(hits, hits.len + 1);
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

void publishHits(HitList& to, const HitList& from) {
  reserveHits(to, from.len);
  std::copy(from.ptr, from.ptr + from.len, to.ptr);
  to.len = from.len;
}

void releaseHits(HitList& hits) {
  delete[] hits.ptr;
  hits = HitList{};
}

}  // namespace qv
