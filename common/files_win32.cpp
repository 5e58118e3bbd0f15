/*
 * Does the platform's file and environment calls through the wide Windows functions, converting
 * names and values between UTF-8 and UTF-16. Failures come back as values: a message from
 * replaceFile, one of three reasons from readFileShared.
 */
#include <windows.h>

#include <cstdlib>

#include "common/utf.h"
#include "common/files.h"

namespace qv {

std::string envVar(const char* name) {
  const auto wide = utf8ToUtf16(name);
  // A name that cannot be converted counts as an unset variable.
  const wchar_t* v = wide ? _wgetenv(reinterpret_cast<const wchar_t*>(wide->c_str())) : nullptr;
  if (!v) return {};
  return utf16ToUtf8(reinterpret_cast<const char16_t*>(v));
}

unsigned long processId() { return GetCurrentProcessId(); }

Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return fail(strf("MoveFileExW %s: error %lu", utf8Of(from).c_str(), GetLastError()));
}

std::expected<std::string, ReadFailure> readFileShared(const std::filesystem::path& p) {
  // Must be called straight after the call that failed: another Windows call, CloseHandle
  // included, may overwrite the thread's last error.
  const auto why = [] {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        return ReadFailure::Missing;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return ReadFailure::Busy;
      default:
        return ReadFailure::Failed;
    }
  };
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(why());
  std::string bytes;
  char buf[65536];
  // The append is the loop's step, so it runs only after a read that brought bytes.
  for (DWORD n = 0;; bytes.append(buf, n)) {
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      const ReadFailure failure = why();  // a range locked by another program reads as busy
      CloseHandle(h);
      return std::unexpected(failure);
    }
    if (n == 0) break;
  }
  CloseHandle(h);
  return bytes;
}

}  // namespace qv
