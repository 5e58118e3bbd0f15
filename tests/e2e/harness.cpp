/*
 * Turns test steps into time-limited shell commands and reads their exit codes and printed text
 * back as results. Window, process and launch steps go through `probe`, which runs a helper
 * program under Wine; clicks and pixels go straight to X and image tools. A WineApp has to be
 * launched first, since the pid stored then is what its window search, its wait and its destructor
 * work with. The session string travels with these calls and picks the Wine prefix the helper runs
 * in.
 */
#include "tests/e2e/harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "contract/names.h"

namespace qv::e2e {
namespace fs = std::filesystem;

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
  // escaped quote and opens it again: a'b becomes 'a'\''b'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CommandResult run(const std::string& command, int timeoutSeconds) {
  // Output goes to a file, not a pipe: programs started under Wine (the program under test,
  // Wine's own services) keep inherited descriptors open long after the command ended.
  char outPath[] = "/tmp/quorvell-run-XXXXXX", errPath[] = "/tmp/quorvell-err-XXXXXX";
  // mkstemp fills in the X's in place, so both arrays hold the real names afterwards; the
  // descriptors are closed at once because the shell opens the files by name.
  for (char* path : {outPath, errPath}) {
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
  }
  // The limit wraps a whole inner shell, so it covers every part of a command with && or a pipe. A
  // command that outlives the first signal is killed 5 seconds later.
  const std::string full = "timeout -k 5 " + std::to_string(timeoutSeconds) + " sh -c " +
                           shellQuote(command) + " >" + outPath + " 2>" + errPath + " </dev/null";
  CommandResult r;
  const int status = std::system(full.c_str());
  // std::system gives a wait status, not an exit code: a shell ended by signal 9 comes out as 137,
  // and one that could not be started as -1.
  r.exitCode = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  const auto take = [](const char* path, std::string& into) {
    std::ifstream in(path, std::ios::binary);
    into.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path);
  };
  take(outPath, r.out);
  take(errPath, r.err);
  return r;
}

std::string windowsPath(const std::string& unixPath) {
  // A relative path is resolved against the current folder and dots are folded away before the
  // slashes turn: /tmp/a/../b becomes Z:\tmp\b.
  std::string out = "Z:" + fs::absolute(unixPath).lexically_normal().string();
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string winBuildDir() {
  const char* env = std::getenv("QUORVELL_WIN_BUILD");
  // A variable that is set but empty counts as unset.
  return env && *env ? env : QV_DEFAULT_WIN_BUILD;
}

std::string screenshotDir() {
  const char* env = std::getenv("QUORVELL_SCREENSHOTS");
  std::string dir = env && *env ? env : QV_DEFAULT_SCREENSHOTS;
  fs::create_directories(dir);
  return dir;
}

namespace {
// A command prefix that runs Wine in `session`.
std::string in(const std::string& session) {
  // The assignment holds for one command only, so a chain with && needs it before each part. With
  // no session the inherited WINEPREFIX applies.
  return session.empty() ? std::string() : "WINEPREFIX=" + shellQuote(session) + " ";
}
}  // namespace

std::string otherSession() {
  const char* own = std::getenv("WINEPREFIX");
  const std::string prefix = std::string(own && *own ? own : "/tmp/quorvell-wine") + "-other-session";
  // The marker is written only after the prefix was set up successfully, so a folder left by a
  // failed attempt is set up again.
  if (!fs::exists(prefix + "/.qv-ready")) {
    fs::create_directories(prefix);
    if (run(in(prefix) + "wineboot -i && " + in(prefix) + "wineserver -w", 300).exitCode != 0) return {};
    std::ofstream(prefix + "/.qv-ready");
  }
  return prefix;
}

void endOtherSession() {
  // An empty session must be skipped: without a prefix in front, the kill would hit the test
  // command's own Wine server.
  if (const std::string session = otherSession(); !session.empty()) run(in(session) + "wineserver -k", 30);
}

CommandResult probe(const std::string& args, int timeoutSeconds, const std::string& session) {
  CommandResult r =
      run(in(session) + "wine " + shellQuote(winBuildDir() + "/tests/e2e/probe.exe") + " " + args, timeoutSeconds);
  // What a probe that failed wrote to its standard error goes with the test's output, where a
  // failure is read.
  if (r.exitCode != 0 && !r.err.empty())
    std::cerr << "probe " << args.substr(0, args.find(' ')) << " exited " << r.exitCode << ": " << r.err << "\n";
  return r;
}

WineApp::WineApp(const std::string& exeUnixPath) : exe_(exeUnixPath) {
  std::string tmpl = (fs::temp_directory_path() / "quorvell-e2e-XXXXXX").string();
  if (mkdtemp(tmpl.data())) root_ = tmpl;
  appData_ = root_ + "/Roaming";
  localAppData_ = root_ + "/Local";
  fs::create_directories(appData_);
  fs::create_directories(localAppData_);
}

// Shares the folders without owning them, so `other` has to outlive this object's use of them. The
// pid starts at 0: this program needs a launch of its own.
WineApp::WineApp(const std::string& exeUnixPath, const WineApp& other, std::string session)
    : exe_(exeUnixPath), root_(other.root_), appData_(other.appData_), localAppData_(other.localAppData_),
      ownsFolders_(false), session_(std::move(session)) {}

WineApp::~WineApp() {
  // A pid of 0 means nothing was launched. Waiting 0 ms just asks whether the process has already
  // ended.
  if (pid_ && !waitExit(0)) {
    probe("kill " + std::to_string(pid_), 30, session_);
    waitExit(5000);
  }
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  if (ownsFolders_ && !root_.empty()) fs::remove_all(root_, ec);
}

bool WineApp::takePid(const CommandResult& r) {
  if (r.exitCode != 0 || r.out.rfind("pid=", 0) != 0) {
    std::fprintf(stderr, "the probe started nothing: exit code %d, output \"%s\"\n", r.exitCode, r.out.c_str());
    return false;
  }
  // "pid=312" is read from its fifth character; stoul stops at the line end after the digits.
  pid_ = unsigned(std::stoul(r.out.substr(4)));
  return pid_ != 0;
}

bool WineApp::launch(const std::vector<std::string>& args) {
  std::string command = "launch " + shellQuote(windowsPath(appData_)) + " " + shellQuote(windowsPath(localAppData_)) +
                        " " + shellQuote(windowsPath(exe_));
  for (const std::string& a : args) command += " " + shellQuote(a);
  return takePid(probe(command, 30, session_));
}

bool WineApp::launchTogether(WineApp& first, WineApp& second) {
  // Only the first program's folders are passed, so both must have been built on the same ones.
  // Neither pid is stored unless both could be read.
  const auto r = probe("launch-together " + shellQuote(windowsPath(first.appData_)) + " " +
                       shellQuote(windowsPath(first.localAppData_)) + " " + shellQuote(windowsPath(first.exe_)) + " " +
                       shellQuote(windowsPath(second.exe_)));
  unsigned a = 0, b = 0;
  if (r.exitCode != 0 || std::sscanf(r.out.c_str(), "pid=%u pid=%u", &a, &b) != 2) return false;
  first.pid_ = a;
  second.pid_ = b;
  return true;
}

bool WineApp::launchHolding(const std::string& heldFile, int ms) {
  return takePid(probe("launch-holding " + shellQuote(windowsPath(heldFile)) + " " + std::to_string(ms) + " " +
                       shellQuote(windowsPath(appData_)) + " " + shellQuote(windowsPath(localAppData_)) + " " +
                       shellQuote(windowsPath(exe_))));
}

std::optional<WindowInfo> findWindowOf(const std::string& windowClass, unsigned pid, int timeoutMs,
                                       bool visibleOnly, const std::string& session) {
  // The probe does the waiting; the outer limit is 30 seconds longer, so the probe can report a
  // timeout itself: 15000 ms gives 45 s.
  const auto r = probe("find " + shellQuote(windowClass) + " " + std::to_string(timeoutMs) + " " +
                           std::to_string(pid) + (visibleOnly ? " visible" : " any"),
                       timeoutMs / 1000 + 30, session);
  if (r.exitCode != 0) return std::nullopt;
  WindowInfo w;
  std::istringstream in(r.out);
  std::string word;
  // Reads key=value words in whatever order they come; unknown keys are passed over and missing
  // ones keep their defaults.
  while (in >> word) {
    const auto eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "hwnd") w.hwnd = std::stoull(value);
    else if (key == "pid") w.pid = unsigned(std::stoul(value));
    else if (key == "visible") w.visible = value == "1";
    else if (key == "client") std::sscanf(value.c_str(), "%dx%d", &w.clientW, &w.clientH);
    else if (key == "origin") std::sscanf(value.c_str(), "%d,%d", &w.originX, &w.originY);
    else if (key == "window") std::sscanf(value.c_str(), "%d,%d,%d,%d", &w.left, &w.top, &w.right, &w.bottom);
    else if (key == "exstyle") w.exStyle = uint32_t(std::stoul(value, nullptr, 16));
    else if (key == "owner") w.owner = std::stoull(value);
    else if (key == "work") std::sscanf(value.c_str(), "%d,%d,%d,%d", &w.work.left, &w.work.top, &w.work.right, &w.work.bottom);
    else if (key == "title") {
      // A title may hold spaces, so the rest of its line belongs to it: "title=My app" gives "My"
      // and then " app". No other key can follow on that line.
      std::string rest;
      std::getline(in, rest);
      w.title = value + rest;
      while (!w.title.empty() && (w.title.back() == '\n' || w.title.back() == '\r')) w.title.pop_back();
    }
  }
  return w;
}

void endOwnersOf(const std::string& windowClass) {
  // Each pass searches afresh and ends one process, at most ten in all. Waiting for the exit keeps
  // the next search from finding the same window again.
  for (int i = 0; i < 10; ++i) {
    const auto w = findWindowOf(windowClass, 0, 0, false);
    if (!w) return;
    probe("kill " + std::to_string(w->pid));
    probe("wait " + std::to_string(w->pid) + " 5000");
  }
}

void endCores() {
  endOwnersOf(kCoreWindowClass);
  probe("killall quorvell_core");
}

bool WineApp::postClose(uint64_t hwnd) const {
  return probe("close " + std::to_string(hwnd), 30, session_).exitCode == 0;
}

bool WineApp::waitExit(int timeoutMs) const {
  return probe("wait " + std::to_string(pid_) + " " + std::to_string(timeoutMs), timeoutMs / 1000 + 30, session_)
             .exitCode == 0;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool waitForeground(uint64_t hwnd, int timeoutMs) {
  // The probe call keeps its default limit of 30 seconds, so timeoutMs has to stay below that.
  const CommandResult r = probe("foreground " + std::to_string(hwnd) + " " + std::to_string(timeoutMs));
  if (r.exitCode != 0) std::cerr << "waited for " << hwnd << " in front; " << r.out;
  return r.exitCode == 0;
}

bool clickAt(int x, int y) {
  return run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").exitCode == 0;
}

std::optional<std::string> screenshot(const std::string& name) {
  const std::string path = screenshotDir() + "/" + name + ".png";
  // A repeated name overwrites the earlier picture, so a test that polls under one name keeps the
  // last.
  if (run("import -window root " + shellQuote(path)).exitCode != 0) return std::nullopt;
  return path;
}

std::optional<uint32_t> pixelAt(const std::string& png, int x, int y) {
  // The text output has a header line and then one line per pixel, so the last line is the cropped
  // pixel. The exit code is that of `tail`; a failed conversion shows as a missing '#'.
  const auto r = run("convert " + shellQuote(png) + " -crop 1x1+" + std::to_string(x) + "+" +
                     std::to_string(y) + " -depth 8 txt:- | tail -n 1");
  const auto hash = r.out.find('#');
  if (r.exitCode != 0 || hash == std::string::npos) return std::nullopt;
  // Six digits are taken after the '#': "#5E5BE0" gives 0x5E5BE0, and alpha digits behind them are
  // left out.
  return uint32_t(std::stoul(r.out.substr(hash + 1, 6), nullptr, 16));
}

}  // namespace qv::e2e
