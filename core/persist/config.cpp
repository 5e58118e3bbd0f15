#include "core/persist/config.h"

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

constexpr uint32_t kDefaultAccent = 0x00DC5C7D;
constexpr uint32_t kDefaultHint = 0x00B0C93F;

// The worker and the write on close share one temporary file; one at a time.
std::mutex writeMutex;
std::thread worker;

void writeIgnoringErrors(const State& s) { (void)writeConfig(s); }

}  // namespace

void initConfig() {
  std::string base = envVar("APPDATA");
  if (base.empty()) base = ".";
  const std::filesystem::path folder = pathOf(base) / pathOf(kCoreDataFolder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  configPath = utf8Of(folder / pathOf(kCoreConfigFile));
}

void loadState() {
  st = defaultState();
  const auto bytes = readFile(pathOf(configPath));
  if (auto decoded = bytes ? decodeState(*bytes) : fail("countdown.json not readable")) {
    st = decoded->st;
    st.Mode = decoded->mode.empty() ? TextRef{} : modeText(decoded->mode);
    st.VersionOverride = decoded->versionOverride.empty() ? TextRef{} : internText(decoded->versionOverride);
    // Files from before settings were versioned had these two switched on.
    if (st.SettingsVersion == 0) st.MinimizeToTray = st.ShowClock = true;
    if (st.CustomAccent == 0) st.CustomAccent = kDefaultAccent;
    if (st.CustomHint == 0) st.CustomHint = kDefaultHint;
    if (st.AutoDarkTheme < 1 || st.AutoDarkTheme > 4) st.AutoDarkTheme = 1;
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

Status writeConfig(const State& s) {
  const std::string bytes = encodeState(s);
  const std::filesystem::path target = pathOf(configPath);
  const std::filesystem::path temp = pathOf(configPath + ".tmp");
  std::lock_guard lock(writeMutex);
  if (auto written = writeFile(temp, bytes); !written) return written;
  return replaceFile(temp, target);
}

void saveWorker(const SnapshotWriter& write) {
  // take() hands over the newest snapshot only: offers replace what is still waiting.
  while (auto snapshot = saveQueue.take()) write(*snapshot);
}

void startSaveWorker(SnapshotWriter write) {
  if (!write) write = writeIgnoringErrors;
  saveQueue.reopen();
  worker = std::thread([write = std::move(write)] { saveWorker(write); });
}

void stopSaveWorker() {
  saveQueue.close();
  if (worker.joinable()) worker.join();
}

void saveStateSync() { writeIgnoringErrors(st); }

std::string_view appVersion() {
  const std::string_view v = trimSpace(textView(st.VersionOverride));
  return v.empty() ? blockText(qvCoreShared.ext.versionLabel) : v;
}

}  // namespace qv
