#include "tests/e2e/core_geometry.h"

#include <gtest/gtest.h>

#include "core/canvas/palette.h"
#include "core/model/shared.h"
#include "core/screens/screens.h"
#include "draw/hits.h"

namespace qv::e2e {

RecordingPainter drawNatively(const State& s, const View& v) {
  st = s;
  uiTab = modeText(v.tab);
  settingsOpen = v.settings;
  pickerOpen = false;
  fullscreen = false;
  resetHits(hits);
  RecordingPainter dc;
  Canvas c{dc, palette(st), hits, internText, {}, {}, false};
  drawFrame(c);
  return dc;
}

Rect regionOf(std::string_view id, const View& v) {
  drawNatively(defaultState(), v);
  for (int64_t i = hits.len - 1; i >= 0; --i) {
    const HitRecord& h = hits.ptr[i];
    if (h.id.view() == id) return {h.Left, h.Top, h.Right, h.Bottom};
  }
  ADD_FAILURE() << "no region " << id;
  return {};
}

}  // namespace qv::e2e
