// The programs at 100 %, 150 % and 200 %: in a Wine prefix of the test's own, with the system DPI
// set through LogPixels and the Wine server restarted, the core opens at its first size scaled
// for the DPI and the compact widget at 620 x 220 scaled. A screenshot of each is kept for a
// person to look at; the sizes are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "contract/names.h"
#include "core/canvas/canvas_size.h"
#include "draw/dpi.h"
#include "host/ui/compact_widget.h"
#include "host/names.h"
#include "tests/e2e/harness.h"

namespace qv::e2e {
namespace {

// The shared prefix stays at 96 DPI: the test works on a copy and puts the variable back.
class DpiPrefix {
 public:
  DpiPrefix() : shared_(std::getenv("WINEPREFIX") ? std::getenv("WINEPREFIX") : "") {
    own_ = shared_ + "-dpi";
    ready_ = !shared_.empty() && run("rm -rf " + shellQuote(own_) + " && cp -a " + shellQuote(shared_) + " " +
                                         shellQuote(own_), 600).exitCode == 0;
    if (ready_) setenv("WINEPREFIX", own_.c_str(), 1);
  }
  ~DpiPrefix() {
    if (!ready_) return;
    run("wineserver -k", 60);
    setenv("WINEPREFIX", shared_.c_str(), 1);
    run("rm -rf " + shellQuote(own_), 120);
  }
  bool ready() const { return ready_; }
  bool setDpi(int32_t dpi) const {
    return run("wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d " + std::to_string(dpi) +
                   " /f && timeout 60 wineserver -w",
               120).exitCode == 0;
  }

 private:
  std::string shared_, own_;
  bool ready_ = false;
};

void endAll() {
  endOwnersOf(host::kControllerClass);
  endOwnersOf(kCoreWindowClass);
}

TEST(Dpi, TheCoreAndTheWidgetOpenScaledForTheSystemDpi) {
  const DpiPrefix prefix;
  ASSERT_TRUE(prefix.ready()) << "the test's own prefix could not be made";
  for (const int32_t dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    ASSERT_TRUE(prefix.setDpi(dpi));
    {
      WineApp core(winBuildDir() + "/core/Quorvell_core.exe");
      ASSERT_TRUE(core.launch());
      const auto w = core.findWindow(kCoreWindowClass);
      ASSERT_TRUE(w) << "no core window";
      const Rect work{w->work.left, w->work.top, w->work.right, w->work.bottom};
      const Rect expected = firstWindowRect(dpi, work);
      std::printf("%d DPI: core window %dx%d at (%d, %d), client %dx%d; work area %dx%d\n", dpi, w->right - w->left,
                  w->bottom - w->top, w->left, w->top, w->clientW, w->clientH, work.width(), work.height());
      EXPECT_EQ(w->right - w->left, expected.width());
      EXPECT_EQ(w->bottom - w->top, expected.height());
      sleepMs(1000);
      EXPECT_TRUE(screenshot("dpi_core_" + std::to_string(dpi)));
      ASSERT_TRUE(core.postClose(w->hwnd));
      EXPECT_TRUE(core.waitExit(10000));
    }
    {
      WineApp hostApp(winBuildDir() + "/host/Quorvell.exe");
      ASSERT_TRUE(hostApp.launch({"--compact"}));
      const auto widget = findWindowOf(host::kCompactClass, 0, 30000);
      ASSERT_TRUE(widget) << "no compact widget";
      const Rect size = host::compactWindowSize(dpi);
      std::printf("%d DPI: compact widget %dx%d\n", dpi, widget->clientW, widget->clientH);
      EXPECT_EQ(widget->clientW, size.width());
      EXPECT_EQ(widget->clientH, size.height());
      sleepMs(1000);
      EXPECT_TRUE(screenshot("dpi_widget_" + std::to_string(dpi)));
      endAll();
    }
  }
}

}  // namespace
}  // namespace qv::e2e
