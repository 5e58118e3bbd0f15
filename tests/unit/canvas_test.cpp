#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/canvas/canvas_size.h"
#include "core/model/seam.h"
#include "core/canvas/palette.h"
#include "draw/fonts.h"

namespace qv {
namespace {

TEST(Layout, WorkedTable) {
  struct Case {
    int32_t w, h;
    bool full;
    int32_t ox, oy, vw, vh;
    double s;
  };
  const Case cases[] = {
      {1160, 900, false, 0, 0, 1160, 900, 1.0},
      {1000, 900, false, 0, 62, 999, 775, 0.8620689655172413},
      {1920, 1080, false, 264, 0, 1392, 1080, 1.2},
      {1920, 1080, true, 0, 0, 1920, 1080, 1.2},
      {700, 500, false, -27, -42, 754, 585, 0.65},
      {0, 0, false, -377, -292, 754, 585, 0.65},
      {0, 0, true, -520, -292, 1040, 585, 0.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.full ? " fullscreen" : ""));
    const LayoutMetrics m = layoutMetrics(c.w, c.h, logicalSize(c.full));
    EXPECT_EQ(m.ox, c.ox);
    EXPECT_EQ(m.oy, c.oy);
    EXPECT_EQ(m.vw, c.vw);
    EXPECT_EQ(m.vh, c.vh);
    EXPECT_DOUBLE_EQ(m.s, c.s);
  }
}

TEST(Layout, PointerMappingTruncatesTowardZero) {
  // 1920 x 1080: scale 1.2, canvas starts at x 264.
  EXPECT_EQ(clientToLogical({264, 0}, 1920, 1080, logicalSize(false)), (Point{0, 0}));
  EXPECT_EQ(clientToLogical({263, 0}, 1920, 1080, logicalSize(false)), (Point{0, 0}));  // less than one unit out
  EXPECT_EQ(clientToLogical({260, 0}, 1920, 1080, logicalSize(false)), (Point{-3, 0}));
  EXPECT_EQ(clientToLogical({264 + 600, 540}, 1920, 1080, logicalSize(false)), (Point{500, 450}));
  // The fullscreen flag switches the canvas for pointer mapping as well.
  EXPECT_EQ(clientToLogical({264, 0}, 1920, 1080, logicalSize(true)), (Point{220, 0}));
}

TEST(Layout, PackedPositionHalvesAreSigned) {
  EXPECT_EQ(unpackPointParam(0x00640032), (Point{50, 100}));
  EXPECT_EQ(unpackPointParam(0xFFFEFFFF), (Point{-1, -2}));
}

TEST(Layout, LogicalRectToClientPixels) {
  EXPECT_EQ(logicalToClient({100, 200, 300, 250}, 1920, 1080, logicalSize(false)), (Rect{384, 240, 624, 300}));
  EXPECT_EQ(logicalToClient({10, 10, 20, 20}, 700, 500, logicalSize(false)), (Rect{-21, -36, -14, -29}));
}

TEST(Layout, TheWindowOpensScaledForTheDpiAndInsideTheWorkArea) {
  const Rect work{0, 0, 1920, 1040};
  const struct {
    int32_t dpi;
    Rect work, opens;
  } cases[] = {
      {96, work, {370, 45, 1550, 995}},          // 1180 x 950, centred
      {120, work, {222, 0, 1697, 1040}},         // 1475 x 1188, cut to the work area's height
      {144, work, {75, 0, 1845, 1040}},          // 1770 x 1425, the same
      {192, work, {0, 0, 1920, 1040}},           // 2360 x 1900, cut both ways
      {144, {1920, 0, 4480, 1400}, {2315, 0, 4085, 1400}},  // a second, larger monitor's work area
  };
  for (const auto& c : cases) EXPECT_EQ(firstWindowRect(c.dpi, c.work), c.opens) << c.dpi;
}

TEST(Palette, LightAndDarkPresets) {
  State st;
  st.Theme = 0;
  const Palette light = palette(st);
  EXPECT_EQ(light.bg, rgb(242, 246, 251));
  EXPECT_EQ(light.muted2, rgb(112, 129, 151));
  EXPECT_EQ(light.hint, rgb(203, 63, 105));

  struct Accents {
    int64_t theme;
    Color accent, soft, hint;
  };
  const Accents dark[] = {
      {1, rgb(102, 108, 232), rgb(37, 44, 93), rgb(154, 153, 255)},
      {2, rgb(47, 186, 173), rgb(17, 69, 70), rgb(88, 224, 209)},
      {3, rgb(221, 84, 128), rgb(79, 31, 55), rgb(255, 132, 169)},
      {7, rgb(102, 108, 232), rgb(37, 44, 93), rgb(154, 153, 255)},
      {-1, rgb(102, 108, 232), rgb(37, 44, 93), rgb(154, 153, 255)},
  };
  for (const Accents& a : dark) {
    SCOPED_TRACE(a.theme);
    st.Theme = a.theme;
    const Palette p = palette(st);
    EXPECT_EQ(p.bg, rgb(5, 16, 29));
    EXPECT_EQ(p.text, rgb(245, 248, 252));
    EXPECT_EQ(p.footer, rgb(8, 25, 43));
    EXPECT_EQ(p.accent, a.accent);
    EXPECT_EQ(p.accentSoft, a.soft);
    EXPECT_EQ(p.hint, a.hint);
  }
}

TEST(Palette, CustomThemeUsesStoredColours) {
  State st;
  st.Theme = 4;
  st.CustomAccent = rgb(125, 92, 220);
  st.CustomHint = rgb(1, 2, 3);
  const Palette p = palette(st);
  EXPECT_EQ(p.accent, rgb(125, 92, 220));
  EXPECT_EQ(p.accentSoft, rgb(84, 67, 156));
  EXPECT_EQ(p.hint, rgb(1, 2, 3));
  EXPECT_EQ(p.card, rgb(14, 38, 66));
}

TEST(MixColor, EndsAndTruncation) {
  for (Color a : {rgb(0, 0, 0), rgb(255, 255, 255), rgb(13, 200, 77)})
    for (Color b : {rgb(0, 0, 0), rgb(255, 255, 255), rgb(250, 1, 128)}) {
      EXPECT_EQ(mixColor(a, b, 0), a);
      EXPECT_EQ(mixColor(a, b, 1), b);
    }
  // 0 * 0.18 + 255 * 0.82 = 209.1 -> 209; 10 * 0.5 + 1 * 0.5 = 5.5 -> 5.
  EXPECT_EQ(mixColor(rgb(255, 1, 0), rgb(0, 10, 0), 0.18), rgb(209, 2, 0));
  EXPECT_EQ(mixColor(rgb(1, 0, 0), rgb(10, 0, 0), 0.5), rgb(5, 0, 0));
}

class Themes : public testing::Test {
 protected:
  void SetUp() override {
    Seam& s = seam();
    s.store = [this] { ++stores; };
    s.repaint = [this] { ++repaints; };
    s.recolorWindow = [this] { ++recolors; };
    s.systemUsesLight = [this] { ++reads; return light; };
    lastAutoThemeCheck = -1;
  }
  void TearDown() override { seam() = Seam{}; }

  State st;
  bool light = false;
  int stores = 0, repaints = 0, recolors = 0, reads = 0;
};

TEST_F(Themes, PresetEndsAutomaticModeAndBecomesItsDarkTheme) {
  st.AutoTheme = true;
  st.AutoDarkTheme = 3;
  setTheme(st, 2);
  EXPECT_EQ(st.Theme, 2);
  EXPECT_FALSE(st.AutoTheme);
  EXPECT_EQ(st.AutoDarkTheme, 2);
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(recolors, 1);

  setTheme(st, 0);
  EXPECT_EQ(st.Theme, 0);
  EXPECT_EQ(st.AutoDarkTheme, 2);
}

TEST_F(Themes, OutOfRangePresetsChangeNothing) {
  st.Theme = 1;
  for (int64_t idx : {4, 5, -1}) setTheme(st, idx);
  EXPECT_EQ(st.Theme, 1);
  EXPECT_EQ(stores + repaints + recolors, 0);
}

TEST_F(Themes, AutomaticModeFollowsSystem) {
  st.Theme = 2;
  st.AutoDarkTheme = 9;  // invalid: falls back to 1
  light = true;
  setAutoTheme(st, true);
  EXPECT_EQ(st.Theme, 0);
  EXPECT_EQ(recolors, 1);
  EXPECT_EQ(stores, 2);  // the theme change and the switch itself

  light = false;
  applyAutoTheme(st);
  EXPECT_EQ(st.Theme, 1);
  EXPECT_EQ(st.AutoDarkTheme, 9);

  stores = repaints = 0;
  applyAutoTheme(st);  // already current
  EXPECT_EQ(stores + repaints, 0);

  setAutoTheme(st, false);
  light = true;
  applyAutoTheme(st);
  EXPECT_EQ(st.Theme, 1);
  EXPECT_EQ(stores, 1);
}

TEST_F(Themes, SystemReadAtMostOncePerTwoSecondStep) {
  st.AutoTheme = true;
  st.AutoDarkTheme = 3;
  autoThemeTick(st, 10'000);
  autoThemeTick(st, 11'999);  // same step
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(st.Theme, 3);
  light = true;
  autoThemeTick(st, 12'000);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(st.Theme, 0);
  st.AutoTheme = false;
  autoThemeTick(st, 20'000);
  EXPECT_EQ(reads, 2);
}

TEST(Fonts, FaceChoice) {
  auto choose = [](std::set<std::string> installed) {
    return chooseFontFaces([&](std::string_view f) { return installed.contains(std::string(f)); });
  };
  FontFaces f = choose({"SimHei", "WenQuanYi Micro Hei", "Segoe MDL2 Assets"});
  EXPECT_EQ(f.text, "SimHei");
  EXPECT_EQ(f.icon, "Segoe MDL2 Assets");
  EXPECT_EQ(f.glyph, "Segoe MDL2 Assets");

  f = choose({"DengXian", "Microsoft YaHei", "Segoe MDL2 Assets", "Segoe Fluent Icons"});
  EXPECT_EQ(f.text, "DengXian");
  EXPECT_EQ(f.icon, "Segoe MDL2 Assets");
  EXPECT_EQ(f.glyph, "Segoe Fluent Icons");

  f = choose({"Noto Sans CJK SC"});
  EXPECT_EQ(f.text, "Noto Sans CJK SC");
  EXPECT_EQ(f.icon, "");
  EXPECT_EQ(f.glyph, "");

  EXPECT_EQ(choose({}).text, "");
}

}  // namespace
}  // namespace qv
