#include "host/provision/paths.h"

#include "common/files.h"
#include "contract/names.h"

namespace qv {
namespace {

std::filesystem::path envFolderOrTemp(const char* name) {
  const std::string base = envVar(name);
  if (!base.empty()) return pathOf(base);
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec);
}

}  // namespace

std::filesystem::path appDataDir() { return envFolderOrTemp("LOCALAPPDATA") / pathOf(kHostDataFolder); }

// The core's working folder is the one it is installed to, where the host starts it.
std::filesystem::path coreConfigPath() {
  return coreDataFolder(pathOf(envVar("APPDATA")), appDataDir()) / pathOf(kCoreConfigFile);
}

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += pathOf(suffix);
  return out;
}

}  // namespace qv
