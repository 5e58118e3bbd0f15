#include "host/provision/paths.h"

#include <string>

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

std::filesystem::path coreConfigPath() {
  return envFolderOrTemp("APPDATA") / pathOf(kCoreDataFolder) / pathOf(kCoreConfigFile);
}

bool namesCoreProgram(std::string_view fileName) {
  const auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
  };
  const std::string name = lower(fileName);
  return name.starts_with(lower(kCoreProgramPrefix)) && name.ends_with(".exe");
}

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += pathOf(suffix);
  return out;
}

}  // namespace qv
