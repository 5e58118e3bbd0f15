#include <gtest/gtest.h>

#include "host/ui/draw_helpers.h"

namespace qv {
namespace {

std::array<Point, kRoundedPathPoints> expectedPoints(int32_t L, int32_t T, int32_t R, int32_t B, int32_t r,
                                                     int32_t k) {
  return {{{L + r, T},
           {R - 1 - r, T},
           {R - 1 - r + k, T},
           {R - 1, T + r - k},
           {R - 1, T + r},
           {R - 1, B - 1 - r},
           {R - 1, B - 1 - r + k},
           {R - 1 - r + k, B - 1},
           {R - 1 - r, B - 1},
           {L + r, B - 1},
           {L + r - k, B - 1},
           {L, B - 1 - r + k},
           {L, B - 1 - r},
           {L, T + r},
           {L, T + r - k},
           {L + r - k, T},
           {L + r, T}}};
}

TEST(RoundedPath, RadiusIsCappedAtHalfTheShorterSide) {
  // 10 x 6 at (20, 30): radius 24 becomes 3 (half the height), k = 3 * 5523 / 10000 = 1.
  const std::optional<RoundedPath> path = roundedPathPoints({20, 30, 30, 36}, 24);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->points, expectedPoints(20, 30, 30, 36, 3, 1));
  EXPECT_EQ(path->types, (std::array<uint8_t, kRoundedPathPoints>{0, 1, 3, 3, 3, 1, 3, 3, 3, 1, 3, 3, 3, 1, 3, 3,
                                                                   0x83}));
}

TEST(RoundedPath, ZeroAndNegativeRadiusUseOne) {
  for (int32_t radius : {0, -5}) {
    SCOPED_TRACE(radius);
    const std::optional<RoundedPath> path = roundedPathPoints({0, 0, 10, 6}, radius);
    ASSERT_TRUE(path);
    // r = 1, k = 0: the corner control points collapse onto the edges' ends.
    EXPECT_EQ(path->points, expectedPoints(0, 0, 10, 6, 1, 0));
    EXPECT_EQ(path->points[1], (Point{8, 0}));
    EXPECT_EQ(path->points[8], (Point{8, 5}));
  }
}

TEST(RoundedPath, LargeRadiusUsesTheBezierConstant) {
  // 200 x 100, radius 24: k = 24 * 5523 / 10000 = 13.
  const std::optional<RoundedPath> path = roundedPathPoints({0, 0, 200, 100}, 24);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->points, expectedPoints(0, 0, 200, 100, 24, 13));
  EXPECT_EQ(path->points[2], (Point{188, 0}));
}

TEST(RoundedPath, EmptyRectangleHasNoPath) {
  EXPECT_FALSE(roundedPathPoints({10, 10, 10, 40}, 8));  // zero width
  EXPECT_FALSE(roundedPathPoints({10, 10, 40, 10}, 8));  // zero height
  EXPECT_FALSE(roundedPathPoints({40, 10, 10, 40}, 8));  // inverted
  EXPECT_TRUE(roundedPathPoints({10, 10, 11, 11}, 8));
}

TEST(ContrastText, LightFillsGetNavyAndTheThresholdItselfWhite) {
  constexpr Color kNavy = 0x302218, kWhite = 0xFFFFFF;
  EXPECT_EQ(contrastText(0xE05B5E), kWhite);          // luminance about 107
  EXPECT_EQ(contrastText(0xFFE8E7), kNavy);           // about 234
  EXPECT_EQ(contrastText(rgb(165, 165, 165)), kWhite);  // exactly 165
  EXPECT_EQ(contrastText(rgb(166, 165, 165)), kNavy);   // 165.299
  EXPECT_EQ(contrastText(rgb(0, 0, 0)), kWhite);
  EXPECT_EQ(contrastText(rgb(255, 255, 255)), kNavy);
}

TEST(CompactBox, KeepsTheCornersAndOneMiddleRowAndColumn) {
  // 620 x 220, radius 24, border 1: radii 24 and 23, ends of 24 + 1 + 2 pixels, 55 x 55 drawn.
  CompactBox box = compactBox({10, 20, 630, 240}, 24, 1);
  EXPECT_EQ(box.outerRadius, 24);
  EXPECT_EQ(box.innerRadius, 23);
  EXPECT_EQ(box.keep, 27);
  EXPECT_EQ(box.outer, (Rect{10, 20, 65, 75}));
  EXPECT_EQ(box.inner, (Rect{11, 21, 64, 74}));

  // A flat bar: radius capped by the height in both paths, only the width reduced.
  box = compactBox({0, 0, 300, 8}, 5, 1);
  EXPECT_EQ(box.outerRadius, 4);
  EXPECT_EQ(box.innerRadius, 3);
  EXPECT_EQ(box.outer, (Rect{0, 0, 15, 8}));

  // Small boxes stay whole, with the radii their paths would use.
  box = compactBox({0, 0, 10, 6}, 24, 1);
  EXPECT_EQ(box.outer, (Rect{0, 0, 10, 6}));
  EXPECT_EQ(box.outerRadius, 3);
  EXPECT_EQ(box.innerRadius, 2);
}

TEST(CompactBox, ExpandRepeatsTheMiddle) {
  // A 5 x 3 reduction with ends of 2 pixels (only the width reduced) widened to 8 x 3.
  const CompactBox box{.outer = {0, 0, 5, 3}, .inner = {}, .outerRadius = 1, .innerRadius = 1, .keep = 2};
  const std::vector<uint32_t> reduced = {
      1, 2, 3, 4, 5,
      6, 7, 8, 9, 10,
      11, 12, 13, 14, 15,
  };
  EXPECT_EQ(expandCompact(reduced, box, 8, 3), (std::vector<uint32_t>{
                                                   1, 2, 3, 3, 3, 3, 4, 5,
                                                   6, 7, 8, 8, 8, 8, 9, 10,
                                                   11, 12, 13, 13, 13, 13, 14, 15,
                                               }));
  EXPECT_EQ(expandCompact(reduced, box, 5, 3), reduced);
}

TEST(Downsample, AveragesEachBlockPerChannelRounded) {
  // Two pixels of 2 x 2 samples: an opaque block, and a block one quarter covered.
  const std::vector<uint32_t> samples = {
      0xFF102030, 0xFF102030, 0xFF000000, 0x00000000,
      0xFF102030, 0xFF102030, 0x00000000, 0x00000000,
  };
  const std::vector<uint32_t> pixels = downsample(samples, 2, 1, 2);
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0], 0xFF102030u);
  EXPECT_EQ(pixels[1], 0x40000000u);  // 255 / 4 = 63.75 rounds to 64
  EXPECT_EQ(downsample(std::vector<uint32_t>{0x00000001, 0x00000002, 0, 0}, 1, 1, 2), std::vector<uint32_t>{1});
}

}  // namespace
}  // namespace qv
