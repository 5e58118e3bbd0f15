// The core window as a screen reader reads it, built from the regions of the last frame and the
// labels their widgets gave them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "contract/memory.h"
#include "core/canvas/widgets.h"
#include "draw/accessible.h"

namespace qv {

// The labels of the regions in `hits`, one per region, published with the list at a frame's end.
inline std::vector<RegionLabel> hitLabels;

// The tree for a client of clientW x clientH pixels: first the countdown's state over the status
// pill (runStateWord, or runStatusText with the time left while the figures are not in view);
// then every region the keyboard reaches, disabled ones too, in its reading order, with the
// countdown's texts (mainReadTexts) each before the first region wholly below it. The focused
// node is the keyboard's focus; the box the inline editor edits stands for `editor`, its native
// window.
AccessTree coreAccessTree(const HitList& hits, std::span<const RegionLabel> labels, int32_t clientW, int32_t clientH,
                          uintptr_t editor);

}  // namespace qv
