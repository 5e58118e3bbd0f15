#include "core/ui/access_tree.h"

#include "core/canvas/canvas_size.h"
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
  AccessNode status;
  status.role = AccessRole::StaticText;
  status.name = runStatusText();
  status.r = toClient(statusPillRect(fullscreen));
  status.key = "status";
  tree.nodes.push_back(std::move(status));
  const std::string edited = activeField.empty() ? std::string() : editId(activeField);
  for (const FocusStop& stop : presentedOrder(hits)) {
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
  return tree;
}

}  // namespace qv
