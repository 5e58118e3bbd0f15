/*
 * Holds the single WindowSeam that every caller shares, built on first use.
 */
#include "core/ui/window_seam.h"

namespace qv {

WindowSeam& windowSeam() {
  static WindowSeam seam;
  return seam;
}

}  // namespace qv
