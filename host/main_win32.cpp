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
  // A command that was to start Quorvell and could not ends with 1; its box says why.
  int exitCode = 0;
  // A core that stops answering while the host runs is met as a start meets one: ended when it is
  // the installed core, and a fresh one started; the command line's command was carried out once.
  const StartCalls calls = win32StartCalls(embedded.digest, sha256File);
  for (bool again = true; again; command.reset()) {
    again = false;
    const Result<void*> core = startOrAttachCore(calls, embedded, sha256File);
    if (!core) {
      showStartupError(core.error().message());
      if (command) exitCode = kExitFailed;
    } else if (const Result<UiRun> ui =
                   runUI(static_cast<HWND>(*core), embedded.sharedRva, command,
                         // What it cannot end, the next start's meeting names in its box.
                         [&calls, window = *core] { (void)endCoreThatStopped(calls, window); });
               !ui) {
      showStartupError(ui.error().message());
      if (command) exitCode = kExitFailed;
    } else {
      // Refused, or not carried out before the core went: its box said why.
      if (command && !ui->commandDone) exitCode = kExitFailed;
      again = ui->end == UiEnd::CoreStuck;
    }
  }
  // Held until here, so a second start meanwhile finds this host still running.
  CloseHandle(*marker);
  return exitCode;
}
