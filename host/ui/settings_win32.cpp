#include "host/config/addon_config.h"
#include "host/ui/host_ui_win32.h"

namespace qv::host {

void storeSettings(HostUi& ui, const AddonConfig& cfg) {
  ui.app.cfg = cfg;
  // Every later change would fail the same way: one box a run tells it.
  const Status saved = saveAddonConfig(ui.app.cfg, ui.app.addonFile);
  if (saved || ui.settingsFailureTold) return;
  ui.settingsFailureTold = true;
  warn(ui, nullptr, saved.error().message());
}

void settleSettings(HostUi& ui) {
  const AddonFile& file = ui.app.addonFile;
  if (!file.held && ui.app.cfg == file.stored) return;
  // A change that could not be stored was told when it was made.
  (void)saveAddonConfig(ui.app.cfg, ui.app.addonFile);
}

}  // namespace qv::host
