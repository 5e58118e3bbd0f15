// The configuration file: where it lives, loading it at start, and storing every change through
// the save worker.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "contract/memory.h"

namespace qv {

// UTF-8 path of countdown.json; set by initConfig.
inline std::string configPath;

// configPath = APPDATA (or "." when empty) / "QuorvellFinal" / "countdown.json"; creates the
// folder, ignoring errors.
void initConfig();

// How long the start waits for a file held off by another program (open without sharing, or
// locked). Short, because a host that launched the core waits for its window; the core then
// goes on trying while its window is shown.
inline constexpr std::chrono::milliseconds kBusyReadPatience{2000};

// st = the defaults, replaced by the file when it is readable, repaired and migrated; then uiTab
// and the drafts. Never fails: an unreadable file leaves the defaults, and its bytes are kept
// beside it (countdown.json.unreadable-YYYYMMDD-HHMMSS, local time) before the first save
// replaces it. A file still held by another program after kBusyReadPatience is not damaged: the
// defaults stay in memory only, configHeld is set and nothing is written until
// rereadHeldConfig has read it.
void loadState();

// One read of a held countdown.json, without waiting. When it reads, st is taken from it as at
// start (a damaged file is then treated as at start too), configHeld ends and the result is
// true; false while the file is still held or when it was not held.
bool rereadHeldConfig();

// The temporary file of this process: each process has its own, so a rename always installs
// one whole record even when two cores share the folder.
std::string tempConfigPath();

// Encodes the record and writes it to configPath through a complete temporary file renamed
// over it, so the file is always either the old or the new complete record; a failed write
// leaves no temporary file behind. Fails without touching countdown.json while it is held, or
// while a file that was not loaded cannot be kept yet.
Status writeConfig(const State& s);

// How long a record that could not be saved waits before the next try, unless a newer one
// comes first.
inline constexpr std::chrono::milliseconds kSaveRetryInterval{3000};

// Writes the snapshots offered to saveQueue, newest only, until the queue is closed and drained.
// A record that fails stays until it is written or replaced by a newer one, and is tried again
// every kSaveRetryInterval; once the queue is closed it gets one last try. `write` is
// writeConfig unless a caller substitutes its own.
using SnapshotWriter = std::function<Status(const State&)>;
void saveWorker(const SnapshotWriter& write);
// Whether the newest record offered is still unsaved because its last write failed.
bool savesFailing();
// Runs saveWorker on its own thread (reopening saveQueue); stopSaveWorker closes the queue and
// waits until the worker has written what was pending and ended.
void startSaveWorker(SnapshotWriter write = nullptr);
void stopSaveWorker();

// Writes st at once (on close), through the same temporary-file-and-rename path; the caller
// tells the user when this fails.
Status saveStateSync();

// VersionOverride trimmed, or the built-in label when that is empty.
std::string_view appVersion();

}  // namespace qv
