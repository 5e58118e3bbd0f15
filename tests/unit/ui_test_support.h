// Set-up of the interaction tests: a clean model and interaction state, a fake window behind
// the seam that records what the portable code asks of it, and a hand-made region list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/canvas/palette.h"
#include "core/model/text_store.h"
#include "core/ui/editor.h"
#include "core/ui/glance.h"
#include "core/ui/keyboard.h"
#include "core/ui/pointer.h"
#include "core/ui/ticker.h"
#include "draw/hits.h"
#include "test_support.h"

namespace qv::test {

// What the fake window saw.
struct FakeWindow {
  int captures = 0, releases = 0, topMostApplied = 0, fullscreenToggles = 0;
  Point cursor;
  bool editorShown = false;
  std::optional<Rect> editorBox;
  std::string editorText;  // what the user "typed"
  std::vector<Rect> repaintedAreas;
  std::vector<std::pair<std::string, std::string>> balloons;
  std::vector<std::string> openedFolders;
  std::vector<bool> autoStartTasks;
};

// Calls the screens' picker operations made, in order ("open 1", "apply").
inline std::vector<std::string> pickerCalls;

class UiTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    hoverID.clear();
    pressedID.clear();
    focusID.clear();
    focusRect = {};
    focusShown = false;
    focusBlocks.clear();
    shownScreen = ScreenKind::Main;
    dateRefusal.clear();
    dragKind = DragKind::None;
    dragValue = -1;
    activeField.clear();
    fullscreen = false;
    settingsOpen = pickerOpen = versionEditorShown = false;
    versionClicks = 0;
    versionDraft.clear();
    pickerHue = pickerSat = pickerVal = 0;
    currentClock.clear();
    lastClockSec = lastVisibleSec = lastAutoThemeCheck = -1;
    saveFailureShown = heldFileShown = false;
    configHeld = false;
    glanceShown = {};
    qvCoreShared.ext.compactRequest = qvCoreShared.ext.datePlannerRequest = 0;
    pickerCalls.clear();
    resetHits(hits);
    saveQueue.reopen();
    (void)takeSaved();

    Seam& w = seam();
    w.captureMouse = [this] { ++win.captures; };
    w.releaseMouse = [this] { ++win.releases; };
    w.cursorLogical = [this] { return win.cursor; };
    w.setEditorPosition = [this](Rect r) { win.editorBox = r; };
    w.showEditor = [this](std::string_view text) {
      win.editorShown = true;
      win.editorText = text;
    };
    w.getEditorText = [this] { return std::optional<std::string>(win.editorText); };
    w.hideEditor = [this] { win.editorShown = false; };
    // A repaint of an area is a repaint request as well.
    w.repaintArea = [this](Rect r) {
      win.repaintedAreas.push_back(r);
      ++repaints;
    };
    w.applyTopMost = [this] { ++win.topMostApplied; };
    w.allowHostForeground = [] {};
    w.toggleFullscreen = [this] { ++win.fullscreenToggles; };
    w.trayBalloon = [this](std::string_view t, std::string_view x) { win.balloons.emplace_back(t, x); };
    w.openFolder = [this](const std::string& f) { win.openedFolders.push_back(f); };
    w.requestAutoStart = [this](bool v) { win.autoStartTasks.push_back(v); };
  }

  // The newest snapshot offered since the last call, or nothing when none was.
  static std::optional<State> takeSaved() {
    saveQueue.close();
    std::optional<State> s = saveQueue.take();
    saveQueue.reopen();
    return s;
  }

  static void region(std::string_view id, Rect r, bool enabled = true) { appendHit(hits, internText(id), r, enabled); }

  static Point centre(Rect r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

  void click(Point p) {
    onButtonDown(p);
    onButtonUp(p);
  }

  FakeWindow win;
};

}  // namespace qv::test
