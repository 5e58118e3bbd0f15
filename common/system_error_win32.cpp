/*
 * Has the system allocate and fill the message buffer, copies the text out, frees the buffer and
 * trims the end before converting to UTF-8.
 */
#include "common/system_error_win32.h"

#include <windows.h>

#include "common/error.h"
#include "common/wide_win32.h"

namespace qv {

std::string systemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  // No arguments are passed, so placeholders such as %1 must stay as text.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", n);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message.empty() ? strf("error %lu", code) : fromU16(message);
}

}  // namespace qv
