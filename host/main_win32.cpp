// Program entry of the host: its command line first (usage, removal, a countdown command for the
// running host), then one host per logon session, the core installed and started (or an already
// running core of this build attached), then the host's interface until the core is gone.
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
  std::optional<CountdownCommand> command;
  if (const auto done = runSetupCommand(arguments, command)) return *done;
  const auto marker = acquireInstanceMarker();
  if (!marker) {
    showStartupError(marker.error().message());
    return 0;
  }
  // Another host won the start meanwhile: it carries out the command.
  if (!*marker) return command ? handToRunningHost(arguments).value_or(kExitFailed) : 0;

  const EmbeddedCore embedded = embeddedCore();
  const Result<void*> core = startOrAttachCore(win32StartCalls(embedded.digest, sha256File), embedded, sha256File);
  if (!core) {
    showStartupError(core.error().message());
  } else if (const Status ui = runUI(static_cast<HWND>(*core), embedded.sharedRva, command); !ui) {
    showStartupError(ui.error().message());
  }
  // Held until here, so a second start meanwhile finds this host still running.
  CloseHandle(*marker);
  return 0;
}
