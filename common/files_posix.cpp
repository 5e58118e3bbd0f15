#include <unistd.h>

#include <cstdlib>

#include "common/files.h"

namespace qv {

std::string envVar(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) return fail(strf("rename %s: %s", utf8Of(from).c_str(), ec.message().c_str()));
  return {};
}

// Nothing here holds a file against other readers, so a file is never busy.
std::expected<std::string, ReadFailure> readFileShared(const std::filesystem::path& p) {
  if (auto bytes = readFile(p)) return *bytes;
  std::error_code ec;
  return std::unexpected(std::filesystem::exists(p, ec) || ec ? ReadFailure::Failed : ReadFailure::Missing);
}

}  // namespace qv
