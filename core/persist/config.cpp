#include "core/persist/config.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "common/clock.h"
#include "contract/names.h"
#include "core/extension/extension.h"
#include "core/model/precise.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"
#include "core/persist/codec.h"
#include "common/files.h"

namespace qv {
namespace {

// The worker and the write on close share one temporary file; one at a time.
std::mutex writeMutex;
std::thread worker;
std::atomic<bool> failing{false};
// Set by loadState when countdown.json was there but not loaded; guarded by writeMutex.
bool keepBeforeReplacing = false;

// Copies the file that was not loaded to a name of its own; an error, and nothing copied, while
// it still cannot be read.
Status keepUnloadedFile() {
  const auto bytes = readFileShared(pathOf(configPath));
  if (!bytes) {
    if (bytes.error() == ReadFailure::Missing) return {};  // gone meanwhile: nothing to keep
    return fail(strf("%s cannot be read yet; it is not replaced", configPath.c_str()));
  }
  return writeFile(unreadableCopyPath(pathOf(configPath), nowMs()), *bytes);
}

// st and the model variables from a read of countdown.json: the defaults, replaced by what
// decodes. A file that was there but did not decode is kept before it is replaced; a held one
// is not replaced at all (configHeld).
void takeFile(const std::expected<std::string, ReadFailure>& bytes) {
  st = defaultState();
  auto decoded = bytes ? decodeState(*bytes) : fail("countdown.json not readable");
  {
    std::lock_guard lock(writeMutex);
    keepBeforeReplacing =
        !decoded && (bytes || (bytes.error() != ReadFailure::Missing && bytes.error() != ReadFailure::Busy));
  }
  if (decoded) {
    st = decoded->st;
    st.Mode = decoded->mode.empty() ? TextRef{} : modeText(decoded->mode);
    st.VersionOverride = decoded->versionOverride.empty() ? TextRef{} : internText(decoded->versionOverride);
    // Files from before settings were versioned had these two switched on.
    if (st.SettingsVersion == 0) st.MinimizeToTray = st.ShowClock = true;
    if (st.CustomAccent == 0) st.CustomAccent = kDefaultCustomAccent;
    if (st.CustomHint == 0) st.CustomHint = kDefaultCustomHint;
    if (st.AutoDarkTheme < kThemeIndigo || st.AutoDarkTheme > kThemeCustom) st.AutoDarkTheme = kThemeIndigo;
  }
  st.SettingsVersion = 2;
  const std::string_view mode = textView(st.Mode);
  uiTab = modeText(mode == kModeHour || mode == kModePrecise ? mode : kModeDay);
  dayDraft = st.Days;
  hourDraft = st.Hours;
  if (st.PreciseTarget > 0) {
    setPreciseDrafts(st.PreciseTarget);
  } else {
    setPreciseDrafts(nowMs() + kHourMs);
    ssDraft = 0;
  }
}

// configHeld, and its mirror in the extension block, where the host reads it.
void setHeld(bool held) {
  configHeld = held;
  qvCoreShared.ext.fileHeld = held ? 1 : 0;
}

// A temporary file a failed write left (a full disk leaves it empty or cut short). Only a file:
// whatever else stands under its name is not this process's.
void removeTemporary(const std::filesystem::path& temp) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(temp, ec)) std::filesystem::remove(temp, ec);
}

}  // namespace

void initConfig() {
  const std::filesystem::path folder = coreDataFolder(pathOf(envVar("APPDATA")), ".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  configPath = utf8Of(folder / pathOf(kCoreConfigFile));
}

void loadState() {
  const auto bytes = readFileSharedWaiting(pathOf(configPath), kBusyReadPatience);
  setHeld(!bytes && bytes.error() == ReadFailure::Busy);
  takeFile(bytes);
}

bool rereadHeldConfig() {
  if (!configHeld) return false;
  const auto bytes = readFileShared(pathOf(configPath));
  if (!bytes && bytes.error() == ReadFailure::Busy) return false;
  // The host reads the count after the tab: a tab that changed while it is odd or since it last
  // looked is the file's, not a choice of the user's. The fences keep the stores in this order.
  ++qvCoreShared.ext.recordReads;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  takeFile(bytes);
  setHeld(false);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  ++qvCoreShared.ext.recordReads;
  return true;
}

std::string tempConfigPath() { return configPath + "." + std::to_string(processId()) + ".tmp"; }

Status writeConfig(const State& s) {
  const std::string bytes = encodeState(s);
  const std::filesystem::path target = pathOf(configPath);
  const std::filesystem::path temp = pathOf(tempConfigPath());
  std::lock_guard lock(writeMutex);
  if (configHeld) return fail(strf("%s is held by another program and was not read; it is not replaced", configPath.c_str()));
  if (keepBeforeReplacing) {
    if (auto kept = keepUnloadedFile(); !kept) return kept;
    keepBeforeReplacing = false;
  }
  Status written = writeFile(temp, bytes);
  if (written) written = replaceFile(temp, target);
  if (!written) removeTemporary(temp);
  return written;
}

void saveWorker(const SnapshotWriter& write) {
  // The queue hands over the newest snapshot only: offers replace what is still waiting.
  std::optional<State> unsaved;
  for (;;) {
    if (auto next = unsaved ? saveQueue.takeWithin(kSaveRetryInterval) : saveQueue.take()) {
      unsaved = next;
    } else if (!unsaved) {
      return;  // closed, and everything is written
    }
    const bool lastTry = saveQueue.closed();
    if (write(*unsaved)) {
      unsaved.reset();
      failing = false;
    } else {
      failing = true;
      if (lastTry) return;
    }
  }
}

bool savesFailing() { return failing; }

void startSaveWorker(SnapshotWriter write) {
  if (!write) write = writeConfig;
  saveQueue.reopen();
  worker = std::thread([write = std::move(write)] { saveWorker(write); });
}

void stopSaveWorker() {
  saveQueue.close();
  if (worker.joinable()) worker.join();
}

// Every change also went to the worker, which keeps trying what fails.
Status saveStateSync() { return writeConfig(st); }

std::string_view appVersion() {
  const std::string_view v = trimSpace(textView(st.VersionOverride));
  return v.empty() ? blockText(qvCoreShared.ext.versionLabel) : v;
}

}  // namespace qv
