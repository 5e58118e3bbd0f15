// The countdown outside the window: the taskbar button's progress, the ring in the notification
// area and its tooltip, handed over only when what they show changes.
#include <string>
#include <vector>

#include "common/utf.h"
#include "core/model/countdown.h"
#include "core/model/titles.h"
#include "core/ui/glance.h"
#include "ui_test_support.h"

namespace qv {
namespace {

using test::UiTest;

constexpr int64_t kTickMs = 200;

class GlanceTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Seam& s = seam();
    s.setTaskbarProgress = [this](const TaskbarGlance& g) { taskbar.push_back(g); };
    s.setTrayIcon = [this](const TrayGlance& g) { icons.push_back(g); };
    s.setTrayTip = [this](std::string_view t) { tips.emplace_back(t); };
    s.trayIconSize = [] { return int32_t(16); };
    st.ShowClock = false;
  }
  // An hour countdown chosen and started now.
  void startHours(int64_t hours) {
    uiTab = modeText(kModeHour);
    setHourLive(hours, false);
    startCountdown();
  }
  void tickFor(int64_t ms) {
    for (const int64_t end = now + ms; now < end;) {
      now += kTickMs;
      timerTick();
    }
  }

  std::vector<TaskbarGlance> taskbar;
  std::vector<TrayGlance> icons;
  std::vector<std::string> tips;
};

TEST_F(GlanceTest, TaskbarFollowsStartPauseResumeFinishAndReset) {
  timerTick();
  ASSERT_EQ(taskbar.size(), 1u);
  EXPECT_EQ(taskbar.back().state, TaskbarState::None);

  startHours(1);
  tickFor(15 * 60'000);  // a quarter of the hour
  ASSERT_EQ(taskbar.back().state, TaskbarState::Running);
  EXPECT_EQ(taskbar.back().total, uint64_t(kHourMs));
  EXPECT_NEAR(double(taskbar.back().completed), 15 * 60'000.0, 1000.0);

  pauseCountdown();
  const size_t before = taskbar.size();
  tickFor(10 * 60'000);  // paused time does not count
  EXPECT_EQ(taskbar.size(), before + 1) << "one update for the pause, none while it lasts";
  EXPECT_EQ(taskbar.back().state, TaskbarState::Paused);
  EXPECT_NEAR(double(taskbar.back().completed), 15 * 60'000.0, 1000.0);

  resumeCountdown();
  tickFor(kTickMs);
  EXPECT_EQ(taskbar.back().state, TaskbarState::Running);
  now += kHourMs;
  timerTick();
  EXPECT_EQ(taskbar.back(), (TaskbarGlance{TaskbarState::Finished, uint64_t(kHourMs), uint64_t(kHourMs)}));

  resetCountdown();
  tickFor(kTickMs);
  EXPECT_EQ(taskbar.back().state, TaskbarState::None);
}

TEST_F(GlanceTest, NothingIsHandedOverInASecondWhereNothingShownChanged) {
  startHours(kMaxHours);
  timerTick();
  const size_t bars = taskbar.size(), rings = icons.size(), texts = tips.size();
  // Ticks within the displayed second: nothing new.
  now += 100;
  timerTick();
  EXPECT_EQ(taskbar.size(), bars);
  EXPECT_EQ(icons.size(), rings);
  EXPECT_EQ(tips.size(), texts);
  // A minute on: the taskbar and the tooltip move once a displayed second; the ring of a
  // 24-hour run moves by less than a pixel.
  tickFor(60'000);
  EXPECT_NEAR(double(taskbar.size() - bars), 60, 1);
  EXPECT_NEAR(double(tips.size() - texts), 60, 1);
  EXPECT_EQ(icons.size(), rings);
}

TEST_F(GlanceTest, TheRingIsRedrawnOnlyWhenItMovesByAPixel) {
  startHours(1);
  tickFor(kHourMs - 1000);
  // Each drawing shows a picture other than the one before it (the ring moved by a pixel), and
  // the last one the ring as full as it gets a second before the end.
  constexpr Color kTrack = 0x808080;
  const auto picture = [](const TrayGlance& g) { return ringIcon(16, g.fraction, g.accent, kTrack, g.face).colour; };
  ASSERT_GT(icons.size(), 1u);
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_TRUE(icons[i].ring);
    if (i > 0) EXPECT_NE(picture(icons[i]), picture(icons[i - 1])) << "drawing " << i << " shows what was shown";
  }
  TrayGlance almostDone = icons.back();
  almostDone.fraction = double(kHourMs - 1000) / double(kHourMs);
  EXPECT_EQ(picture(icons.back()), picture(almostDone)) << "the ring stopped short of where it stands";
  resetCountdown();
  tickFor(kTickMs);
  EXPECT_FALSE(icons.back().ring) << "idle shows the program icon";
}

TEST_F(GlanceTest, TooltipTexts) {
  timerTick();
  EXPECT_EQ(tips.back(), "Quorvell");
  startHours(3);
  now += 1000;
  timerTick();
  const std::string title = autoTitle();
  EXPECT_EQ(tips.back(), "Quorvell\n" + title + " · 剩余 02:59:59");
  pauseCountdown();
  timerTick();
  EXPECT_EQ(tips.back(), "Quorvell\n" + title + " · 已暂停 · 剩余 02:59:59");
  resumeCountdown();
  now += 3 * kHourMs;
  timerTick();
  EXPECT_EQ(tips.back(), "Quorvell\n" + title + " · 已结束");
}

TEST_F(GlanceTest, RemainingTexts) {
  const std::pair<int64_t, std::string> cases[] = {
      {0, "00:00:00"}, {59, "00:00:59"}, {86399, "23:59:59"}, {86400, "1天 00:00:00"},
      {2 * 86400 + 18 * 3600 + 59 * 60 + 56, "2天 18:59:56"}, {-5, "00:00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(remainingText(seconds), text) << seconds;
}

TEST(TooltipText, ALongTitleIsCutSoTheTooltipFits) {
  // Characters outside the basic plane take two UTF-16 units: the cut never splits one.
  for (const std::string& title : {std::string(200, 'x'), std::string(99, 'x') + std::string(40, 'y') + "😀😀😀😀"}) {
    for (size_t extra = 0; extra < 3; ++extra) {
      const std::string t = std::string(extra, 'z') + title;
      const std::string tip = tooltipText(t, "剩余 2天 18:59:56");
      const auto units = utf8ToUtf16(tip);
      ASSERT_TRUE(units) << "the cut left broken text";
      EXPECT_LE(units->size(), kTrayTipUnits);
      EXPECT_GE(units->size(), kTrayTipUnits - 1);
      EXPECT_TRUE(tip.starts_with("Quorvell\n" + t.substr(0, 10))) << tip;
      EXPECT_TRUE(tip.ends_with("… · 剩余 2天 18:59:56")) << tip;
    }
  }
  EXPECT_EQ(tooltipText("7天倒计时", "已结束"), "Quorvell\n7天倒计时 · 已结束");
}

// The shell's version-4 callbacks: a click, Enter or Space on the icon and a click on its balloon
// show the window; a right click, Shift+F10 and the menu key open the menu at the anchor.
TEST(TrayIcon, CallbacksShowTheWindowOrOpenTheMenuAtTheAnchor) {
  const struct {
    uint32_t event;
    TrayRequest request;
  } cases[] = {
      {0x400, TrayRequest::Show},  // NIN_SELECT
      {0x401, TrayRequest::Show},  // NIN_KEYSELECT
      {0x405, TrayRequest::Show},  // NIN_BALLOONUSERCLICK
      {0x7B, TrayRequest::Menu},   // WM_CONTEXTMENU
      {0x202, TrayRequest::None},  // WM_LBUTTONUP, sent besides NIN_SELECT
      {0x205, TrayRequest::None},  // WM_RBUTTONUP, sent besides WM_CONTEXTMENU
      {0x402, TrayRequest::None},  // NIN_BALLOONSHOW
  };
  for (const auto& c : cases) EXPECT_EQ(trayRequest(c.event), c.request) << std::hex << c.event;
  EXPECT_EQ(trayAnchor(0x0438'0780), (Point{1920, 1080}));
  EXPECT_EQ(trayAnchor(0x0010'FF9C), (Point{-100, 16})) << "a monitor left of the primary one";
}

TEST(TrayIcon, TheMenuOffersTheSnoozesWhileAFinishIsShown) {
  const auto texts = [](const std::vector<TrayMenuItem>& items) {
    std::vector<std::string> t;
    for (const TrayMenuItem& i : items) t.emplace_back(i.text);
    return t;
  };
  EXPECT_EQ(texts(trayMenu(false)), (std::vector<std::string>{"显示窗口", "退出"}));
  const std::vector<TrayMenuItem> finished = trayMenu(true);
  const std::vector<std::string> offered{"再延 5 分钟", "再延 15 分钟", "显示窗口", "退出"};
  EXPECT_EQ(texts(finished), offered);
  ASSERT_EQ(finished.size(), 4u);
  EXPECT_EQ(finished[0].choice, TrayChoice::Snooze);
  EXPECT_EQ(finished[0].snoozeMinutes, 5);
  EXPECT_EQ(finished[1].snoozeMinutes, 15);
  EXPECT_EQ(finished[3].choice, TrayChoice::Quit);
}

TEST(RingIcon, FilledClockwiseFromTwelveOClock) {
  constexpr int32_t n = 32;
  constexpr Color accent = rgb(200, 0, 0), track = kRingTrack, face = rgb(0, 0, 90);
  const auto px = ringIcon(n, 0.25, accent, track, face).colour;
  ASSERT_EQ(px.size(), size_t(n * n));
  const auto at = [&](int x, int y) { return px[size_t(y * n + x)]; };
  const uint32_t opaqueAccent = 0xFFu << 24 | 200u << 16, opaqueTrack = 0xFF808080u;
  EXPECT_EQ(at(n - 3, n / 2 - 6), opaqueAccent) << "between twelve and three o'clock";
  EXPECT_EQ(at(2, n / 2), opaqueTrack) << "nine o'clock";
  EXPECT_EQ(at(n / 2 + 5, n - 3), opaqueTrack) << "half past five";
  EXPECT_EQ(at(n / 2, n / 2), 0xFF00005Au) << "the face";
  EXPECT_EQ(at(0, 0), 0u) << "the corners are clear";
  // Anti-aliased with straight alpha: the outer edge is partly covered and keeps the accent's
  // own colour, not one darkened by its coverage.
  const uint32_t edge = at(n / 2, 0);
  const uint32_t alpha = edge >> 24;
  EXPECT_GT(alpha, 0u);
  EXPECT_LT(alpha, 255u);
  EXPECT_EQ(edge & 0xFFFFFF, 0xC80000u);
  // Empty and full rings.
  EXPECT_EQ(ringIcon(n, 0, accent, track, face).colour[size_t(2 * n + n / 2 + 2)] & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(ringIcon(n, 1, accent, track, face).colour[size_t((n / 2) * n + 2)], opaqueAccent);
}

TEST(RingIcon, MaskIsClearExactlyWhereTheColourHasAlpha) {
  for (const int32_t n : {16, 20, 24, 32}) {
    SCOPED_TRACE(n);
    const RingIcon icon = ringIcon(n, 0.4, rgb(200, 0, 0), kRingTrack, rgb(0, 0, 90));
    const size_t stride = size_t((n + 15) / 16 * 2);  // monochrome rows are whole 16-bit words
    ASSERT_EQ(size_t(maskStride(n)), stride);
    ASSERT_EQ(icon.mask.size(), stride * size_t(n));
    int transparent = 0;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const bool bit = icon.mask[size_t(y) * stride + size_t(x / 8)] & (0x80 >> (x % 8));
        const bool clear = (icon.colour[size_t(y * n + x)] >> 24) == 0;
        EXPECT_EQ(bit, clear) << x << "," << y;
        transparent += clear;
      }
    }
    EXPECT_GT(transparent, 0) << "the corners are transparent";
  }
}

}  // namespace
}  // namespace qv
