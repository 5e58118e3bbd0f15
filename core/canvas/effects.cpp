#include "core/canvas/effects.h"

namespace qv {

CanvasEffects& canvasEffects() {
  static CanvasEffects effects;
  return effects;
}

}  // namespace qv
