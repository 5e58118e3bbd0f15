#include <cstdlib>

#include "common/files.h"

namespace qv {

std::string envVar(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) return fail(strf("rename %s: %s", utf8Of(from).c_str(), ec.message().c_str()));
  return {};
}

}  // namespace qv
