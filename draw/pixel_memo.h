// Pixels a drawing left behind, kept so that the same drawing over the same pixels is put back
// instead of drawn again. A text costs the platform a layout and a rasterisation every time; its
// pixels cost two small copies. Nothing is assumed about what a drawing does: an entry holds the
// pixels it changed and the ones it found there, and it is used only where the surface still
// holds exactly those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw/basics.h"
#include "draw/theme_colors.h"

namespace qv {

// 32-bit pixels drawn on, rows top to bottom; stride in pixels, negative for a bottom-up image.
struct PixelSurface {
  uint32_t* top = nullptr;  // first pixel of the top row
  int32_t w = 0, h = 0;
  ptrdiff_t stride = 0;
  uint32_t* row(int32_t y) const { return top + stride * y; }
};

// What every kept pixel depends on besides its key: a change of any of it drops them all.
struct MemoScope {
  Palette palette{};
  int32_t dpi = 0;
  int32_t w = 0, h = 0;     // the surface's size, which fixes the canvas mapping
  uint64_t fonts = 0;       // the font set drawn with
  friend bool operator==(const MemoScope&, const MemoScope&) = default;
};

// What a drawing through the memo came to.
enum class MemoOutcome : uint8_t { Hit, Miss, Uncached };

// How many drawings came to each outcome, for the benchmark's figures.
struct MemoCounts {
  uint64_t hits = 0, misses = 0, uncached = 0;
};

class PixelMemo {
 public:
  // limit: bytes of pixels and keys kept; the least recently used go first.
  explicit PixelMemo(size_t limit) : limit_(limit) {}

  // Drops everything unless scope is the one the kept pixels were drawn in.
  void enter(const MemoScope& scope);
  // A new limit; the least recently used go until the kept bytes are within it.
  void limitTo(size_t limit);
  // Drops everything.
  void clear();

  // Draws through draw, or puts back what draw left the last time key met the pixels now in
  // box. key: everything the drawing depends on but the pixels. box: surface pixels holding all
  // the drawing can touch. trial: a colour unlike every colour the drawing puts down; on a miss
  // the drawing also runs once over box filled with it, so that pixels it covers in the colour
  // they already had are kept too. A drawing that changes the outermost ring of box may reach
  // beyond it, and one whose pixels would take more than a quarter of the limit pushes out most
  // others: either is drawn each time after its first.
  MemoOutcome draw(const PixelSurface& s, const std::string& key, Rect box, Color trial,
                   const std::function<void()>& draw);

  size_t bytes() const { return bytes_; }
  size_t entries() const { return order_.size(); }
  const MemoCounts& counts() const { return counts_; }

 private:
  struct Entry {
    std::string key;
    Rect ink;                      // the pixels the drawing changes; empty when none
    bool drawOnly = false;         // never put back: drawn each time
    bool uniformBefore = false;    // the pixels found were all `before[0]`
    std::vector<uint32_t> before;  // found in ink (one value when uniform)
    std::vector<uint32_t> after;   // left in ink
    size_t bytes() const;
  };
  using Order = std::list<Entry>;

  bool matches(const PixelSurface& s, const Entry& e) const;
  void keep(Entry e);
  void evictTo(size_t limit);

  MemoOutcome counted(MemoOutcome o);

  size_t limit_;
  size_t bytes_ = 0;
  MemoCounts counts_;
  bool scoped_ = false;
  MemoScope scope_{};
  Order order_;  // most recently used first
  std::unordered_multimap<std::string, Order::iterator> index_;
};

}  // namespace qv
