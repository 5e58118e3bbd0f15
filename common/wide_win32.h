// UTF-8 texts handed to Windows calls and read back from them.
#pragma once

#include <string>
#include <string_view>

#include "common/utf.h"

namespace qv {

// A text holding a NUL converts to nothing (an empty text), as Windows would cut it there.
inline std::wstring u16(std::string_view utf8) {
  const auto w = utf8ToUtf16(utf8);
  return w ? std::wstring(w->begin(), w->end()) : std::wstring();
}

inline std::string fromU16(std::wstring_view w) { return utf16ToUtf8(std::u16string(w.begin(), w.end())); }

}  // namespace qv
