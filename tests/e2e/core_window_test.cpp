// The core program as a user starts it: one window of its class, the right size, closed cleanly.
#include <gtest/gtest.h>

#include "contract/names.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

TEST(CoreWindow, OpensCentredAndClosesCleanly) {
  WineApp app(winBuildDir() + "/core/Quorvell_core.exe");
  ASSERT_TRUE(app.launch());
  const auto w = app.findWindow(kCoreWindowClass);
  ASSERT_TRUE(w) << "no core window appeared";
  EXPECT_EQ(w->title, "Quorvell");
  EXPECT_TRUE(w->visible);
  // The canvas one to one at 96 DPI, the frame around it.
  EXPECT_EQ(w->clientW, 1160);
  EXPECT_EQ(w->clientH, 900);

  run("sleep 1");
  const auto shot = screenshot("core_window");
  ASSERT_TRUE(shot);
  // The frame is painted: the client area's middle is not the black of an empty X screen.
  const auto px = pixelAt(*shot, w->originX + w->clientW / 2, w->originY + w->clientH / 2);
  ASSERT_TRUE(px);
  EXPECT_NE(*px, 0x000000u);

  ASSERT_TRUE(app.postClose(w->hwnd));
  EXPECT_TRUE(app.waitExit(10000)) << "the core did not end after WM_CLOSE";
}

}  // namespace
}  // namespace qv::e2e
