#include "host/config/addon_config.h"
#include "host/ui/host_ui_win32.h"

namespace qv::host {

void storeSettings(HostUi& ui, const AddonConfig& cfg) {
  // Every later change would fail the same way: one box a run tells it.
  const Status saved = saveAddonConfig(cfg);
  ui.settingsUnsaved = !saved;
  if (saved || ui.settingsFailureTold) return;
  ui.settingsFailureTold = true;
  warn(ui, nullptr, saved.error().message());
}

void storeSettingsAtSessionEnd(HostUi& ui) {
  if (ui.settingsUnsaved) ui.settingsUnsaved = !saveAddonConfig(ui.app.cfg);
}

}  // namespace qv::host
