#include "core/ui/system.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/canvas/palette.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/persist/config.h"
#include "core/ui/editor.h"
#include "common/files.h"

namespace qv {
namespace {

// The autostart worker's one-slot queue and what it reports back to the UI thread.
struct AutoStartWork {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<bool> waiting;  // the newest request not yet taken
  uint64_t requests = 0;        // requests made so far; the newest is number `requests`
  bool stopping = false;
  bool inEffect = false;                // what the registry holds, as far as the worker knows
  std::optional<uint64_t> failedRequest;  // the number of the request whose change failed
  std::thread thread;
};
AutoStartWork work;

void autoStartLoop() {
  std::unique_lock lock(work.mu);
  for (;;) {
    work.cv.wait(lock, [] { return work.waiting || work.stopping; });
    if (!work.waiting) return;
    const bool v = *std::exchange(work.waiting, std::nullopt);
    const uint64_t number = work.requests;
    if (v == work.inEffect) continue;  // toggled and toggled back while waiting
    lock.unlock();
    const Status done = setAutoStartRegistry(v);
    lock.lock();
    if (done) {
      work.inEffect = v;
    } else {
      work.failedRequest = number;
    }
  }
}

}  // namespace

void setSettingBool(std::string_view key, bool v) {
  if (key == "mintray") {
    st.MinimizeToTray = v;
  } else if (key == "closetray") {
    st.CloseToTray = v;
  } else if (key == "showclock") {
    st.ShowClock = v;
  } else if (key == "keepawake") {
    st.KeepAwake = v;
    applyKeepAwake();
  } else if (key == "autostart") {
    // Only a change runs the registry tool.
    if (v != st.AutoStart) {
      st.AutoStart = v;
      seam().requestAutoStart(v);
    }
  } else if (key == "autotheme") {
    setAutoTheme(st, v);  // stores and repaints by itself
    return;
  }
  saveState();
  seam().repaint();
}

void openConfigDir() {
  seam().openFolder(utf8Of(pathOf(configPath).parent_path()));
}

Status setAutoStartRegistry(bool v) {
  const auto exitCode = seam().runRegistryTool(autoStartArguments(v, seam().programPath()));
  if (!exitCode) return std::unexpected(wrapError("registry tool not started", exitCode.error()));
  if (*exitCode != 0) return fail(strf("registry tool ended with exit code %u", unsigned(*exitCode)));
  return {};
}

void startAutoStartWorker() {
  {
    std::lock_guard lock(work.mu);
    work.inEffect = st.AutoStart;
    work.waiting.reset();
    work.failedRequest.reset();
    work.stopping = false;
  }
  work.thread = std::thread(autoStartLoop);
}

void requestAutoStart(bool v) {
  {
    std::lock_guard lock(work.mu);
    work.waiting = v;
    ++work.requests;
  }
  work.cv.notify_one();
}

void stopAutoStartWorker() {
  {
    std::lock_guard lock(work.mu);
    work.stopping = true;
  }
  work.cv.notify_one();
  if (work.thread.joinable()) work.thread.join();
}

bool revertFailedAutoStart() {
  std::lock_guard lock(work.mu);
  const auto failed = std::exchange(work.failedRequest, std::nullopt);
  // A newer request is on its way and will report for itself.
  if (!failed || *failed != work.requests) return false;
  st.AutoStart = work.inEffect;
  saveState();
  seam().repaint();
  return true;
}

std::vector<std::string> autoStartArguments(bool v, std::string_view programPath) {
  if (!v) return {"delete", std::string(kRunKey), "/v", std::string(kRunValueName), "/f"};
  std::string quotedPath = "\"";
  quotedPath.append(programPath).push_back('"');
  return {"add", std::string(kRunKey), "/v", std::string(kRunValueName), "/t", "REG_SZ", "/d", quotedPath, "/f"};
}

std::string quoteWindowsArg(std::string_view arg) {
  // Backslashes are literal except before a quote: a run of n before a quote (or before the
  // closing quote) becomes 2n, and the quote itself is escaped.
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = quoteWindowsArg(program);
  for (const std::string& a : args) line.append(" ").append(quoteWindowsArg(a));
  return line;
}

Status saveAtSessionEnd() {
  finishEditor(true);
  return saveStateSync();
}

}  // namespace qv
