// Removing the host's installation: the files it leaves in its local data folder, by name, and
// the report of a removal. Nothing outside that folder is deleted here, and only files the host
// itself writes are; the user's countdown data is never touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// The names of every file the host may leave in its local data folder: the installed core, its
// side and temporary files, the previous build's core and side file, the add-on settings, their
// previous version and side file, and the start-up error log.
std::vector<std::string> installedFileNames();

struct RemovalFailure {
  std::string what;  // a path, or the registry value
  std::string why;
};

struct RemovalReport {
  int coresClosed = 0;
  bool autostartRemoved = false;
  std::vector<std::filesystem::path> removed;  // files, then the folder
  std::vector<std::filesystem::path> kept;     // other entries found in the folder, left alone
  std::vector<RemovalFailure> failed;
  std::filesystem::path userData;  // countdown.json, kept when it exists

  bool ok() const { return failed.empty(); }
};

// Deletes the named files in `folder` that exist, then the folder when nothing else is in it;
// entries the host did not write are kept and listed. Adds to `report`.
void removeInstalledFiles(const std::filesystem::path& folder, RemovalReport& report);

// The one message that tells the user what the removal did, or what it could not do and why; it
// names the countdown data as kept when that file exists.
std::string removalMessage(const RemovalReport& report);

}  // namespace qv
