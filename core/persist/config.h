// The configuration file: where it lives, loading it at start, and storing every change through
// the save worker.
#pragma once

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

// st = the defaults, replaced by the file when it is readable, repaired and migrated; then uiTab
// and the drafts. Never fails: an unreadable file leaves the defaults.
void loadState();

// Encodes the record and writes it to configPath through a complete temporary file renamed
// over it, so the file is always either the old or the new complete record.
Status writeConfig(const State& s);

// Writes the snapshots offered to saveQueue, newest only, until the queue is closed and drained.
// `write` is writeConfig with its error ignored unless a caller substitutes its own.
using SnapshotWriter = std::function<void(const State&)>;
void saveWorker(const SnapshotWriter& write);
// Runs saveWorker on its own thread (reopening saveQueue); stopSaveWorker closes the queue and
// waits until the worker has written what was pending and ended.
void startSaveWorker(SnapshotWriter write = nullptr);
void stopSaveWorker();

// Writes st at once (on close), through the same temporary-file-and-rename path.
void saveStateSync();

// VersionOverride trimmed, or the built-in label when that is empty.
std::string_view appVersion();

}  // namespace qv
