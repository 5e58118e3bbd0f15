#include "core/ui/access_tree.h"

#include <limits>

#include "core/canvas/canvas_size.h"
#include "core/model/countdown.h"
#include "core/model/shared.h"
#include "core/screens/screens.h"
#include "core/ui/editor.h"
#include "core/ui/glance.h"
#include "core/ui/keyboard.h"

namespace qv {

AccessTree coreAccessTree(const HitList& hits, std::span<const RegionLabel> labels, int32_t clientW, int32_t clientH,
                          uintptr_t editor) {
  const CanvasSize canvas = logicalSize(fullscreen);
  const auto toClient = [&](Rect r) { return logicalToClient(r, clientW, clientH, canvas); };
  AccessTree tree;
  const std::vector<ReadText> texts = mainReadTexts(fullscreen);
  // The time left is read on the figures while they show, else on the state.
  AccessNode status;
  status.role = AccessRole::StaticText;
  status.name = texts.empty() ? runStatusText() : std::string(runStateWord(runState()));
  status.r = toClient(statusPillRect(fullscreen));
  status.key = "status";
  tree.nodes.push_back(std::move(status));
  // Each text comes before the first region wholly below it.
  size_t nextText = 0;
  const auto textsAbove = [&](int32_t top) {
    for (; nextText < texts.size() && texts[nextText].r.Bottom <= top; ++nextText) {
      const ReadText& t = texts[nextText];
      tree.nodes.push_back({.role = AccessRole::StaticText, .name = t.name, .r = toClient(t.r), .key = std::string(t.key)});
    }
  };
  const std::string edited = activeField.empty() ? std::string() : editId(activeField);
  for (const FocusStop& stop : presentedOrder(hits)) {
    textsAbove(stop.r.Top);
    // The stop is the first region of its id; its label has the region's place in the list.
    int64_t at = 0;
    while (at < hits.len && (hits.ptr[at].id.view() != stop.id || hits.ptr[at].Left != stop.r.Left ||
                             hits.ptr[at].Top != stop.r.Top))
      ++at;
    if (at == hits.len) continue;
    const RegionLabel label = size_t(at) < labels.size() ? labels[size_t(at)] : RegionLabel{};
    if (stop.id == focusID && hits.ptr[at].enabled) tree.focused = int32_t(tree.nodes.size());
    tree.nodes.push_back({label.role, label.name, toClient(stop.r), hits.ptr[at].enabled != 0, label.checked,
                          stop.id == edited ? editor : 0, label.value, std::string(stop.id)});
  }
  textsAbove(std::numeric_limits<int32_t>::max());
  return tree;
}

}  // namespace qv
