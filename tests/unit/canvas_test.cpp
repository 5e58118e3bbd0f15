/*
 * Checks the arithmetic and choices behind the drawing against worked numbers: how a canvas is
 * scaled and centred in a client area, how points and boxes are converted both ways, where the
 * window first opens, which colours a theme gives and which font faces are taken. Most tests pass
 * in values and compare what comes back. Two parts touch shared state and must put it back: the
 * high-contrast test switches a global colour scheme on and off, and the Themes fixture swaps
 * hooks of the seam for counters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/canvas/canvas_size.h"
#include "core/model/seam.h"
#include "core/canvas/palette.h"
#include "draw/fonts.h"
#include "draw/system_colors.h"

namespace qv {
namespace {

// The scale is the smaller of the two ratios but at least 0.65, the scaled size is cut to whole
// pixels, and half of the spare room goes on each side. For 1000 x 900 it is 1000 / 1160 = 0.862,
// so the size is 999 x 775 and the top is 125 / 2 = 62. For 700 x 500 the floor applies: 754 x 585
// is larger than the client and the offsets turn negative.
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
  // (260 - 264) / 1.2 is -3.33 and becomes -3. Truncation toward zero is also why pixel 263, at
  // -0.83, still counts as 0.
  EXPECT_EQ(clientToLogical({260, 0}, 1920, 1080, logicalSize(false)), (Point{-3, 0}));
  EXPECT_EQ(clientToLogical({264 + 600, 540}, 1920, 1080, logicalSize(false)), (Point{500, 450}));
  // The fullscreen flag switches the canvas for pointer mapping as well.
  EXPECT_EQ(clientToLogical({264, 0}, 1920, 1080, logicalSize(true)), (Point{220, 0}));
}

// The low half is x and the high half y: 0x0032 is 50 and 0x0064 is 100. Read as unsigned, 0xFFFF
// would be 65535 instead of -1, and a point left of or above the origin would be lost.
TEST(Layout, PackedPositionHalvesAreSigned) {
  EXPECT_EQ(unpackPointParam(0x00640032), (Point{50, 100}));
  EXPECT_EQ(unpackPointParam(0xFFFEFFFF), (Point{-1, -2}));
}

TEST(Layout, LogicalRectToClientPixels) {
  EXPECT_EQ(logicalToClient({100, 200, 300, 250}, 1920, 1080, logicalSize(false)), (Rect{384, 240, 624, 300}));
  // 10 * 0.65 = 6.5 is cut to 6 before the offset is added, so the left edge is -27 + 6 = -21.
  // Adding first and then cutting -20.5 toward zero would give -20.
  EXPECT_EQ(logicalToClient({10, 10, 20, 20}, 700, 500, logicalSize(false)), (Rect{-21, -36, -14, -29}));
}

// The canvas size is scaled by dpi / 96, the frame is added, each side is cut to the work area and
// the result is centred in it. At 96 the width is 1160 + 16 = 1176 and the left edge (1920 - 1176)
// / 2 = 372. On the second monitor the left edge is 1920 + (2560 - 1764) / 2 = 2318, so the work
// area's own origin counts.
TEST(Layout, TheWindowOpensScaledForTheDpiAndInsideTheWorkArea) {
  const Rect work{0, 0, 1920, 1040};
  // What the system adds around a client area at each DPI, as insets.
  const Rect frame96{-8, -31, 8, 8}, frame120{-10, -38, 10, 10}, frame144{-12, -46, 12, 12},
      frame192{-16, -61, 16, 16};
  const struct {
    int32_t dpi;
    Rect work, frame, opens;
  } cases[] = {
      {96, work, frame96, {372, 50, 1548, 989}},     // client 1160 x 900, window 1176 x 939, centred
      {120, work, frame120, {225, 0, 1695, 1040}},   // 1450 x 1125 + frame, cut to the work area's height
      {144, work, frame144, {78, 0, 1842, 1040}},    // 1740 x 1350 + frame, the same
      {192, work, frame192, {0, 0, 1920, 1040}},     // 2320 x 1800 + frame, cut both ways
      {144, {1920, 0, 4480, 1400}, frame144, {2318, 0, 4082, 1400}},  // a second, larger monitor's work area
  };
  for (const auto& c : cases) EXPECT_EQ(firstWindowRect(c.dpi, c.work, c.frame), c.opens) << c.dpi;
}

// The editor sits inside its box by 8 units across and 7 down, with text 17 high, all scaled with
// the drawing. At 1.1 the left edge 295 lands on 324 and the inset becomes 9, which gives 333; the
// text height 18.7 becomes 19. Scaling by the DPI instead would put the editor outside the box
// that is drawn.
TEST(EditorPlacement, FollowsTheDrawingsScaleNotTheDpi) {
  const Rect hh{295, 301, 350, 345}, date{70, 301, 265, 345};
  const struct {
    const char* name;
    Rect box;
    int32_t w, h;
    EditorPlacement want;
  } cases[] = {
      {"100 %", hh, 1160, 900, {{303, 308, 342, 338}, 17}},
      // 192 DPI on a 1920 x 1080 screen: the window is cut to the work area and draws at 1.1.
      {"200 %, cut", hh, 1276, 990, {{333, 339, 376, 371}, 19}},
      {"200 %, cut, date", date, 1276, 990, {{86, 339, 282, 371}, 19}},
      {"200 %, whole", hh, 2320, 1800, {{606, 616, 684, 676}, 34}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(editorPlacement(c.box, c.w, c.h, logicalSize(false)), c.want) << c.name;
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
  // The dark themes differ in these three colours and share the rest. Numbers outside the known
  // themes, here 7 and -1, give the colours of theme 1.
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

// Only the accent and the hint are set in the state; the soft accent is worked out from the
// accent, and the card keeps its dark colour.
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

// The high-contrast black scheme's colours, the grey text and button face made distinct so that
// each role shows which colour it took.
constexpr SystemColors kContrastColors{rgb(0, 0, 0),     rgb(255, 255, 255), rgb(26, 235, 255), rgb(1, 2, 3),
                                       rgb(20, 20, 20),  rgb(63, 242, 63),   rgb(255, 255, 0)};

TEST(Palette, HighContrastDrawsEveryThemeWithTheSystemColours) {
  // This setting is not part of State, so it stays on for later tests until it is switched off
  // again below.
  ASSERT_TRUE(setHighContrast(kContrastColors));
  State st;
  // Gives theme 4 a colour of its own, so the test shows that a stored colour is overridden too.
  st.CustomAccent = rgb(125, 92, 220);
  for (const int64_t theme : {0, 1, 3, 4}) {
    SCOPED_TRACE(theme);
    st.Theme = theme;
    const Palette p = palette(st);
    const struct {
      const char* role;
      Color got, want;
    } roles[] = {
        {"bg", p.bg, rgb(0, 0, 0)},           {"panel", p.panel, rgb(0, 0, 0)},
        {"card", p.card, rgb(0, 0, 0)},       {"card2", p.card2, rgb(0, 0, 0)},
        {"edit", p.edit, rgb(0, 0, 0)},       {"footer", p.footer, rgb(0, 0, 0)},
        {"line", p.line, rgb(255, 255, 255)}, {"text", p.text, rgb(255, 255, 255)},
        {"muted", p.muted, rgb(255, 255, 255)}, {"muted2", p.muted2, rgb(255, 255, 255)},
        {"disabled", p.disabled, rgb(63, 242, 63)},
        {"track", p.track, rgb(20, 20, 20)},  {"accentSoft", p.accentSoft, rgb(20, 20, 20)},
        {"accent", p.accent, rgb(26, 235, 255)}, {"onAccent", p.onAccent, rgb(1, 2, 3)},
        {"hint", p.hint, rgb(255, 255, 0)},   {"focus ring", focusRingColor(p), rgb(26, 235, 255)},
    };
    for (const auto& r : roles) EXPECT_EQ(r.got, r.want) << r.role;
  }
  ASSERT_TRUE(setHighContrast(std::nullopt));
  st.Theme = 0;
  EXPECT_EQ(palette(st).bg, rgb(242, 246, 251)) << "off again, the theme's own";
  EXPECT_EQ(palette(st).onAccent, rgb(255, 255, 255));
}

// The third argument is the share of the second colour, and each channel is cut to a whole number.
// In the first worked case green is 1 * 0.82 + 10 * 0.18 = 2.62, so 2.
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

// Counts what the theme functions ask of the rest of the program: saves, repaints, window
// recolours and reads of the system setting, whose answer a test picks through light.
class Themes : public testing::Test {
 protected:
  void SetUp() override {
    Seam& s = seam();
    s.store = [this] { ++stores; };
    s.repaint = [this] { ++repaints; };
    s.recolorWindow = [this] { ++recolors; };
    s.systemUsesLight = [this] { ++reads; return light; };
    // A global that remembers the last step in which the system was read. Reset so that the first
    // tick of a test reads whatever ran before.
    lastAutoThemeCheck = -1;
  }
  // The hooks hold a pointer to this fixture, so they must be gone before it is destroyed.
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

  // The light theme is not taken as the dark one of automatic mode: AutoDarkTheme keeps the 2 from
  // before.
  setTheme(st, 0);
  EXPECT_EQ(st.Theme, 0);
  EXPECT_EQ(st.AutoDarkTheme, 2);
}

// setTheme accepts 0 to 3. The custom theme 4 is refused like any other number, without a save or
// a repaint.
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
  // The fallback is used for drawing only; the invalid number stays in the state as it was.
  EXPECT_EQ(st.AutoDarkTheme, 9);

  stores = repaints = 0;
  applyAutoTheme(st);  // already current
  EXPECT_EQ(stores + repaints, 0);

  // Switching automatic mode off keeps the theme in use. The light system is then ignored, and the
  // one save counted is that of the switch itself.
  setAutoTheme(st, false);
  light = true;
  applyAutoTheme(st);
  EXPECT_EQ(st.Theme, 1);
  EXPECT_EQ(stores, 1);
}

// Steps are whole multiples of two seconds on the clock, not time since the last read: 10000 and
// 11999 both fall in step 5, and 12000 starts step 6 just 1 ms later.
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
  // A new step, but with automatic mode off the system is not even asked.
  autoThemeTick(st, 20'000);
  EXPECT_EQ(reads, 2);
}

// The test passes in a made-up set of installed faces. DengXian wins over Microsoft YaHei, and
// SimHei over WenQuanYi Micro Hei. The icon face stays Segoe MDL2 Assets even where Segoe Fluent
// Icons is installed, while the glyph face prefers Fluent and falls back to MDL2.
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
