// Drives the real Windows programs under Wine from native tests: fresh data folders, the
// Windows-side probe, real X input and screenshots. The environment (WINEPREFIX, DISPLAY)
// comes from the test command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::e2e {

struct CommandResult {
  int exitCode = -1;  // 128 + the signal for a command ended by a signal, as shells give it
  std::string out;  // standard output
  std::string err;  // standard error: why a program that failed early says it did
};

// Runs a shell command with a time limit; a command past the limit ends with exit code 124.
CommandResult run(const std::string& command, int timeoutSeconds = 30);

// Quotes one word for the shell.
std::string shellQuote(const std::string& s);

// "Z:\..." for a Unix path, as Wine maps the root folder.
std::string windowsPath(const std::string& unixPath);

// The Windows build tree and the folder screenshots are written to.
std::string winBuildDir();
std::string screenshotDir();

struct WindowInfo {
  uint64_t hwnd = 0;
  unsigned pid = 0;
  bool visible = false;
  int clientW = 0, clientH = 0;
  int originX = 0, originY = 0;  // screen position of the client area's top-left corner
  int left = 0, top = 0, right = 0, bottom = 0;  // the window's screen rectangle, frame included
  uint32_t exStyle = 0;
  uint64_t owner = 0;  // the owner window, 0 for none
  struct {
    int left = 0, top = 0, right = 0, bottom = 0;
  } work;  // the work area of the monitor nearest the window
  std::string title;
};

// Another session of the same user: a Wine prefix of its own, so its programs have their own
// object namespace and windows, on the same display and with the folders they are given. Made
// the first time it is asked for; endOtherSession ends its programs. The empty string names the
// test command's own session wherever a session is taken.
std::string otherSession();
void endOtherSession();

// Waits for a top-level window of the class owned by process `pid` (0: any process) in `session`;
// by default only a visible one counts (a window exists during creation, before it is shown).
std::optional<WindowInfo> findWindowOf(const std::string& windowClass, unsigned pid, int timeoutMs = 15000,
                                       bool visibleOnly = true, const std::string& session = "");

// Ends every process that owns a top-level window of the class, shown or not, so that a test
// starts and leaves without one.
void endOwnersOf(const std::string& windowClass);
// Ends every core: those with a window, and copies still starting that have none yet (one of
// them would otherwise show its window in the next test).
void endCores();

// A program started under Wine with its own fresh APPDATA and LOCALAPPDATA. The destructor ends
// the process if it is still running and removes the folders.
class WineApp {
 public:
  explicit WineApp(const std::string& exeUnixPath);
  // A second program on the data folders of `other`, which keeps owning them, in `session`.
  WineApp(const std::string& exeUnixPath, const WineApp& other, std::string session = "");
  ~WineApp();
  WineApp(const WineApp&) = delete;
  WineApp& operator=(const WineApp&) = delete;

  // Starts the program, with the given arguments.
  bool launch(const std::vector<std::string>& args = {});
  // Launches `first` and `second` (on the same data folders) one right after the other.
  static bool launchTogether(WineApp& first, WineApp& second);
  // Launches while a file (Unix path) is held open without sharing, and lets it go `ms` later.
  bool launchHolding(const std::string& heldFile, int ms);
  unsigned pid() const { return pid_; }
  const std::string& appData() const { return appData_; }
  const std::string& localAppData() const { return localAppData_; }

  // findWindowOf for this process.
  std::optional<WindowInfo> findWindow(const std::string& windowClass, int timeoutMs = 15000,
                                       bool visibleOnly = true) const {
    return findWindowOf(windowClass, pid_, timeoutMs, visibleOnly, session_);
  }
  bool postClose(uint64_t hwnd) const;
  bool waitExit(int timeoutMs) const;

 private:
  // The pid a probe launch printed.
  bool takePid(const CommandResult& r);

  std::string exe_;
  std::string root_, appData_, localAppData_;
  bool ownsFolders_ = true;
  std::string session_;
  unsigned pid_ = 0;
};

// Runs the probe with the given arguments (already quoted where needed) in `session`.
CommandResult probe(const std::string& args, int timeoutSeconds = 30, const std::string& session = "");

void sleepMs(int ms);

// Waits, bounded, until the window has the foreground, so keys typed next reach it; when it never
// has, says which window has it.
bool waitForeground(uint64_t hwnd, int timeoutMs = 15000);

// Real X input at screen coordinates.
bool clickAt(int x, int y);
// The whole X screen as a PNG under screenshotDir(); returns the file path or nothing.
std::optional<std::string> screenshot(const std::string& name);
// The colour of one pixel of a PNG as 0xRRGGBB.
std::optional<uint32_t> pixelAt(const std::string& png, int x, int y);

}  // namespace qv::e2e
