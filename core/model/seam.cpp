#include "core/model/seam.h"

namespace qv {

Seam& seam() {
  static Seam s;
  return s;
}

}  // namespace qv
