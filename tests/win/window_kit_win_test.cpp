// The host windows' shared kit against real windows: the mouse held for a press, a key held down,
// a screen reader's posted press, and the keyboard given back before a window hides.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "host/ui/window_kit_win32.h"

namespace qv::host {
namespace {

constexpr UINT kPress = WM_APP + 1;

// What a test window saw: the reader presses it was posted and whether each stood, and the window
// in front when it was told it hides.
struct Seen {
  std::vector<WPARAM> pressed;
  std::vector<bool> stood;
  HWND frontWhenHidden = nullptr;
};
Seen* seen = nullptr;

LRESULT CALLBACK kitTestProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kPress && seen) {
    seen->pressed.push_back(wp);
    seen->stood.push_back(readerPressStands(w));
    return 0;
  }
  if (msg == WM_SHOWWINDOW && !wp && seen) seen->frontWhenHidden = GetForegroundWindow();
  return DefWindowProcW(w, msg, wp, lp);
}

class WindowKit : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = &what;
    WNDCLASSW wc{};
    wc.lpfnWndProc = kitTestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvWindowKitTest";
    RegisterClassW(&wc);
    // An unowned tool popup, as the host's windows are, and a window of the kind it hands back to.
    popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"QvWindowKitTest", L"popup", WS_POPUP, 100, 100, 200,
                            100, nullptr, nullptr, wc.hInstance, nullptr);
    other = CreateWindowExW(0, L"QvWindowKitTest", L"other", WS_OVERLAPPEDWINDOW, 400, 100, 300, 200, nullptr,
                            nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(popup && other);
  }
  void TearDown() override {
    DestroyWindow(popup);
    DestroyWindow(other);
    seen = nullptr;
  }
  // Handles what was posted to this thread.
  static void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }

  Seen what;
  HWND popup = nullptr, other = nullptr;
};

TEST_F(WindowKit, AKeyHeldDownMovesTheFocusOnButPressesOnce) {
  constexpr LPARAM kFirst = 1, kRepeated = LPARAM(1) << 30 | 1;
  const struct {
    LPARAM flags;
    bool presses, acts;
  } cases[] = {{kFirst, true, true}, {kRepeated, true, false}, {kFirst, false, true}, {kRepeated, false, true}};
  for (const auto& c : cases) EXPECT_EQ(keyActs(c.flags, c.presses), c.acts) << c.flags << " " << c.presses;
}

TEST_F(WindowKit, APressHoldsTheMouseUntilItsReleaseAndAnotherWindowTakingItEndsThePress) {
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  holdMouse(popup);
  EXPECT_EQ(GetCapture(), popup);
  letMouseGo(other);
  EXPECT_EQ(GetCapture(), popup) << "released by a window that did not hold it";
  EXPECT_FALSE(recaptureOrLose(popup, LPARAM(popup))) << "taken by itself";
  EXPECT_TRUE(recaptureOrLose(popup, LPARAM(other))) << "taken by another window";
  letMouseGo(popup);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowKit, AReadersPressStandsOnlyWhileTheWindowIsShown) {
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  EXPECT_FALSE(postReaderPress(popup, kPress, 1, false)) << "a button drawn unavailable was pressed";
  ASSERT_TRUE(postReaderPress(popup, kPress, 2));
  pump();
  // Pressed, then the window hides before the press arrives: as the user closing it meanwhile.
  ASSERT_TRUE(postReaderPress(popup, kPress, 3));
  ShowWindow(popup, SW_HIDE);
  pump();
  EXPECT_EQ(what.pressed, (std::vector<WPARAM>{2, 3}));
  EXPECT_EQ(what.stood, (std::vector<bool>{true, false}));
}

TEST_F(WindowKit, TheKeyboardGoesBackBeforeTheWindowHides) {
  ShowWindow(other, SW_SHOW);
  SetForegroundWindow(other);
  ShowWindow(popup, SW_SHOW);
  SetForegroundWindow(popup);
  ASSERT_EQ(GetForegroundWindow(), popup);
  handBackThenHide({popup}, other);
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_EQ(what.frontWhenHidden, other) << "hidden while it still had the keyboard";
  EXPECT_EQ(GetForegroundWindow(), other);
  // Without the keyboard, hiding leaves the foreground where it is.
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  SetForegroundWindow(other);
  handBackThenHide({popup}, nullptr);
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_EQ(GetForegroundWindow(), other);
}

}  // namespace
}  // namespace qv::host
