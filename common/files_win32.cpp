#include <windows.h>

#include <cstdlib>

#include "common/utf.h"
#include "common/files.h"

namespace qv {

std::string envVar(const char* name) {
  const auto wide = utf8ToUtf16(name);
  const wchar_t* v = wide ? _wgetenv(reinterpret_cast<const wchar_t*>(wide->c_str())) : nullptr;
  if (!v) return {};
  return utf16ToUtf8(reinterpret_cast<const char16_t*>(v));
}

Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return fail(strf("MoveFileExW %s: error %lu", utf8Of(from).c_str(), GetLastError()));
}

}  // namespace qv
