#include "host/config/addon_config.h"
#include "host/ui/host_ui_win32.h"

namespace qv::host {

void storeSettings(const AddonConfig& cfg) {
  // Every later change would fail the same way: one box a run tells it.
  static bool told = false;
  const Status saved = saveAddonConfig(cfg);
  if (saved || told) return;
  told = true;
  showHostWarning(nullptr, saved.error().message());
}

}  // namespace qv::host
