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

constexpr std::chrono::milliseconds kBusyReadStep{100};

// The worker and the write on close share one temporary file; one at a time.
std::mutex writeMutex;
std::thread worker;
std::atomic<bool> failing{false};
// Set by loadState when countdown.json was there but not loaded; guarded by writeMutex.
bool keepBeforeReplacing = false;

std::expected<std::string, ReadFailure> readPatiently(const std::filesystem::path& p) {
  const auto giveUp = std::chrono::steady_clock::now() + kBusyReadPatience;
  auto bytes = readFileShared(p);
  while (!bytes && bytes.error() == ReadFailure::Busy && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(kBusyReadStep);
    bytes = readFileShared(p);
  }
  return bytes;
}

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

}  // namespace

void initConfig() {
  const std::filesystem::path folder = coreDataFolder(pathOf(envVar("APPDATA")), ".");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  configPath = utf8Of(folder / pathOf(kCoreConfigFile));
}

void loadState() {
  st = defaultState();
  const auto bytes = readPatiently(pathOf(configPath));
  auto decoded = bytes ? decodeState(*bytes) : fail("countdown.json not readable");
  {
    std::lock_guard lock(writeMutex);
    keepBeforeReplacing = !decoded && (bytes || bytes.error() != ReadFailure::Missing);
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

std::string tempConfigPath() { return configPath + "." + std::to_string(processId()) + ".tmp"; }

Status writeConfig(const State& s) {
  const std::string bytes = encodeState(s);
  const std::filesystem::path target = pathOf(configPath);
  const std::filesystem::path temp = pathOf(tempConfigPath());
  std::lock_guard lock(writeMutex);
  if (keepBeforeReplacing) {
    if (auto kept = keepUnloadedFile(); !kept) return kept;
    keepBeforeReplacing = false;
  }
  if (auto written = writeFile(temp, bytes); !written) return written;
  return replaceFile(temp, target);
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
void saveStateSync() { (void)writeConfig(st); }

std::string_view appVersion() {
  const std::string_view v = trimSpace(textView(st.VersionOverride));
  return v.empty() ? blockText(qvCoreShared.ext.versionLabel) : v;
}

}  // namespace qv
