// Program entry of the host: its command line first (usage, removal), then one host per logon
// session, the core installed and started (or an already running core of this build attached),
// then the host's interface until the core is gone.
#include <windows.h>

#include "common/library_search_win32.h"
#include "host/provision/embedded_win32.h"
#include "host/provision/sha256_win32.h"
#include "host/provision/startup_win32.h"
#include "host/setup/setup_win32.h"
#include "host/ui/controller.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  using namespace qv;
  restrictLibrarySearch();
  if (const auto done = runSetupCommand(arguments)) return *done;
  const auto marker = acquireInstanceMarker();
  if (!marker) {
    showStartupError(marker.error().message());
    return 0;
  }
  if (!*marker) return 0;

  const EmbeddedCore embedded = embeddedCore();
  const Result<void*> core = startOrAttachCore(win32StartCalls(embedded.digest, sha256File), embedded, sha256File);
  if (!core) {
    showStartupError(core.error().message());
  } else if (const Status ui = runUI(static_cast<HWND>(*core), embedded.sharedRva); !ui) {
    showStartupError(ui.error().message());
  }
  // Held until here, so a second start meanwhile finds this host still running.
  CloseHandle(*marker);
  return 0;
}
