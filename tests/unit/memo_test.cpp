#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/key_painter.h"
#include "draw/pixel_memo.h"

namespace qv {
namespace {

enum class TestFont : uint8_t { Body };

// A 10 x 8 image and a drawing that puts given colours on given pixels, counting its runs.
struct Image {
  std::vector<uint32_t> px = std::vector<uint32_t>(80, 0x111111);
  PixelSurface surface() { return {px.data(), 10, 8, 10}; }
  uint32_t& at(int x, int y) { return px[size_t(y) * 10 + size_t(x)]; }
};

struct Dot {
  int x, y;
  uint32_t color;
};

struct Drawing {
  std::vector<Dot> dots;
  int runs = 0;
  void onto(Image& img) {
    ++runs;
    for (const Dot& d : dots) img.at(d.x, d.y) = d.color;
  }
};

const Rect kBox{1, 1, 9, 7};
constexpr Color kTrial = 0xFFFFFF;

// The memo's result must be the drawing's own, byte for byte.
MemoOutcome drawAndCompare(PixelMemo& memo, Image& img, const std::string& key, Drawing& d) {
  Image direct = img;
  Drawing copy = d;
  copy.onto(direct);
  const MemoOutcome o = memo.draw(img.surface(), key, kBox, kTrial, [&] { d.onto(img); });
  EXPECT_EQ(img.px, direct.px);
  return o;
}

TEST(PixelMemo, PutsBackOnlyWhereTheSamePixelsWait) {
  PixelMemo memo(1 << 20);
  Drawing text{{{3, 3, 0xAA0000}, {5, 4, 0x00AA00}}};
  Image img;
  EXPECT_EQ(drawAndCompare(memo, img, "a", text), MemoOutcome::Miss);
  EXPECT_EQ(text.runs, 2);  // once over the trial colour, once for real

  struct Case {
    const char* what;
    std::string key;
    Dot changed;  // a pixel of the fresh image before drawing
    MemoOutcome expected;
  };
  const Case cases[] = {
      {"same key, same pixels", "a", {0, 0, 0x111111}, MemoOutcome::Hit},
      {"same key, other pixel outside the ink", "a", {7, 6, 0x222222}, MemoOutcome::Hit},
      {"same key, other pixel inside the ink", "a", {4, 3, 0x222222}, MemoOutcome::Miss},
      {"other key", "b", {0, 0, 0x111111}, MemoOutcome::Miss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image fresh;
    fresh.at(c.changed.x, c.changed.y) = c.changed.color;
    const int runs = text.runs;
    EXPECT_EQ(drawAndCompare(memo, fresh, c.key, text), c.expected);
    EXPECT_EQ(text.runs - runs, c.expected == MemoOutcome::Hit ? 0 : 2);
  }
}

TEST(PixelMemo, KeepsPixelsDrawnInTheColourTheyHad) {
  // The first dot changes nothing over this background, yet it is part of what the drawing does.
  PixelMemo memo(1 << 20);
  Drawing d{{{2, 2, 0x111111}, {6, 5, 0x0000CC}}};
  Image img;
  EXPECT_EQ(drawAndCompare(memo, img, "k", d), MemoOutcome::Miss);
  Image other;
  other.at(2, 2) = 0x333333;
  EXPECT_EQ(drawAndCompare(memo, other, "k", d), MemoOutcome::Miss);
}

TEST(PixelMemo, DrawsEachTimeWhatReachesOutOrWouldCrowdOthersOut) {
  struct Case {
    const char* what;
    size_t limit;
    Drawing d;
  };
  const Case cases[] = {
      // on the box's outermost column, so it may go on beyond the box
      {"reaches the box edge", 1 << 20, {{{1, 4, 0x0000CC}}}},
      // 6 x 4 pixels left and one found: more than a quarter of the limit
      {"a quarter of the limit", 1000, {{{2, 2, 0x0000CC}, {7, 5, 0x00CC00}}}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    PixelMemo memo(c.limit);
    Image img;
    EXPECT_EQ(drawAndCompare(memo, img, "w", c.d), MemoOutcome::Miss);
    Image again;
    EXPECT_EQ(drawAndCompare(memo, again, "w", c.d), MemoOutcome::Uncached);
    EXPECT_EQ(c.d.runs, 3);
  }
}

TEST(PixelMemo, DropsTheLeastRecentlyUsedBeyondItsLimit) {
  // Each entry: a 2 x 1 ink, uniform pixels before, so one value and two after, plus its key.
  Drawing d{{{3, 3, 0xAA0000}, {4, 3, 0x00AA00}}};
  PixelMemo probe(1 << 20);
  Image img;
  probe.draw(img.surface(), "a", kBox, kTrial, [&] { d.onto(img); });
  const size_t one = probe.bytes();
  ASSERT_GT(one, 0u);

  PixelMemo memo(4 * one);
  for (const char* key : {"a", "b", "c", "d", "e"}) {
    Image fresh;
    EXPECT_EQ(drawAndCompare(memo, fresh, key, d), MemoOutcome::Miss) << key;
  }
  EXPECT_EQ(memo.entries(), 4u);
  EXPECT_LE(memo.bytes(), 4 * one);
  Image fresh;
  EXPECT_EQ(drawAndCompare(memo, fresh, "b", d), MemoOutcome::Hit);
  EXPECT_EQ(drawAndCompare(memo, fresh = Image{}, "a", d), MemoOutcome::Miss);
  // "c" was used longest ago once "b" was, so "a" coming back pushed it out.
  EXPECT_EQ(drawAndCompare(memo, fresh = Image{}, "c", d), MemoOutcome::Miss);

  // A lower limit keeps the two used last.
  memo.limitTo(2 * one);
  EXPECT_EQ(memo.entries(), 2u);
  EXPECT_EQ(drawAndCompare(memo, fresh = Image{}, "a", d), MemoOutcome::Hit);
  EXPECT_EQ(drawAndCompare(memo, fresh = Image{}, "b", d), MemoOutcome::Miss);
}

TEST(PixelMemo, ForgetsAllWhenPaletteDpiSizeOrFontsChange) {
  const MemoScope base{.palette = kLightPalette, .dpi = 96, .w = 1160, .h = 900, .fonts = 1};
  struct Case {
    const char* what;
    MemoScope scope;
    bool kept;
  };
  MemoScope text = base, hint = base, dpi = base, size = base, fonts = base;
  text.palette.text = rgb(255, 255, 255);  // a palette of system colours changes any role
  hint.palette.hint = rgb(0, 0, 1);
  dpi.dpi = 144;
  size.h = 901;
  fonts.fonts = 2;
  const Case cases[] = {
      {"same scope", base, true},   {"text colour", text, false}, {"hint colour", hint, false},
      {"DPI", dpi, false},          {"size", size, false},        {"font set", fonts, false},
  };
  Drawing d{{{3, 3, 0xAA0000}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelMemo memo(1 << 20);
    memo.enter(base);
    Image img;
    memo.draw(img.surface(), "a", kBox, kTrial, [&] { d.onto(img); });
    memo.enter(c.scope);
    EXPECT_EQ(memo.entries(), c.kept ? 1u : 0u);
    Image fresh;
    EXPECT_EQ(drawAndCompare(memo, fresh, "a", d), c.kept ? MemoOutcome::Hit : MemoOutcome::Miss);
  }
}

TEST(KeyPainter, KeysDifferWithEveryArgument) {
  const auto keyOf = [](const std::function<void(Painter&)>& draw) {
    KeyPainter k;
    draw(k);
    return k.key;
  };
  const auto text = [](std::string_view s, Rect r, Color c, uint32_t flags) {
    return [=](Painter& p) { p.drawText(s, r, TestFont::Body, c, flags); };
  };
  const std::string base = keyOf(text("12", {0, 0, 40, 20}, 0x10, 37));
  EXPECT_EQ(keyOf(text("12", {0, 0, 40, 20}, 0x10, 37)), base);
  for (const std::string& other : {keyOf(text("13", {0, 0, 40, 20}, 0x10, 37)),
                                   keyOf(text("12", {0, 0, 41, 20}, 0x10, 37)),
                                   keyOf(text("12", {0, 0, 40, 20}, 0x11, 37)),
                                   keyOf(text("12", {0, 0, 40, 20}, 0x10, 36)),
                                   // a text's end never runs into the next call
                                   keyOf([](Painter& p) {
                                     p.drawText("1", {0, 0, 40, 20}, TestFont::Body, 0x10, 37);
                                     p.fillCell({0, 0, 1, 1}, 0);
                                   })})
    EXPECT_NE(other, base);
}

TEST(KeyPainter, TrialColourIsFarFromTheFirstAndUnused) {
  struct Case {
    std::vector<Color> cells;
    Color expected;
  };
  const Case cases[] = {
      {{rgb(24, 34, 48)}, rgb(255, 255, 255)},
      {{rgb(245, 248, 100)}, rgb(0, 0, 255)},
      {{rgb(245, 248, 100), rgb(0, 0, 255)}, rgb(1, 0, 255)},
      {{rgb(245, 248, 100), rgb(0, 0, 255), rgb(1, 0, 255)}, rgb(2, 0, 255)},
  };
  for (const Case& c : cases) {
    KeyPainter k;
    for (const Color cell : c.cells) k.fillCell({0, 0, 1, 1}, cell);
    EXPECT_EQ(k.trialColor(), c.expected);
  }
}

}  // namespace
}  // namespace qv
