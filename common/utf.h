// UTF-8 inside the programs, UTF-16 at every Windows call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Invalid UTF-8 sequences become U+FFFD. A text holding a NUL gives no string at all,
// because Windows would silently cut it there.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Decodes one code point at `pos` (advancing it); invalid bytes give U+FFFD and advance by one.
char32_t decodeUtf8(std::string_view text, size_t& pos, bool* valid = nullptr);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace qv
