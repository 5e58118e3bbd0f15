/*
 * Reads, rewrites and deletes the one registry value that starts a program when the user signs in.
 * Each operation opens the key through openRunKey with only the access it needs, and RunKey closes
 * it on every way out. Reading and deleting take a missing key as "nothing there", while setting
 * reports it as an error, since the key is never created here.
 */
#include "host/provision/autostart_win32.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "common/command_line.h"
#include "common/system_error_win32.h"
#include "common/wide_win32.h"
#include "contract/names.h"

namespace qv {
namespace {

// Owns the opened handle. It is handed on by reference, because a copy would close the same handle
// twice.
struct RunKey {
  HKEY k = nullptr;
  ~RunKey() {
    if (k) RegCloseKey(k);
  }
};

// Opens the Run key; a key that does not exist gives a null key, not an error.
Status openRunKey(REGSAM access, RunKey& key) {
  const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, u16(kRunSubKey).c_str(), 0, access, &key.k);
  if (rc == ERROR_FILE_NOT_FOUND) key.k = nullptr;
  else if (rc != ERROR_SUCCESS) return fail(systemErrorText(DWORD(rc)));
  return {};
}

}  // namespace

Result<std::optional<std::filesystem::path>> autostartProgram() {
  RunKey key;
  if (const Status opened = openRunKey(KEY_QUERY_VALUE, key); !opened) return std::unexpected(opened.error());
  if (!key.k) return std::nullopt;
  const std::wstring name = u16(kRunValueName);
  DWORD type = 0, bytes = 0;
  // This first call passes no buffer and so fetches only the type and the size, which is in bytes.
  LSTATUS rc = RegQueryValueExW(key.k, name.c_str(), nullptr, &type, nullptr, &bytes);
  if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (rc != ERROR_SUCCESS) return fail(systemErrorText(DWORD(rc)));
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // One zero character more than the reported size, as the registry may hold a text without its
  // terminator. `bytes` still carries the first size, so a value that grew in between makes the
  // second call fail instead of being cut.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  rc = RegQueryValueExW(key.k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
  if (rc != ERROR_SUCCESS) return fail(systemErrorText(DWORD(rc)));
  // Cuts the text at its first null, dropping the terminator and the padding.
  value.resize(std::wcslen(value.c_str()));
  // The value is a whole command line; its first argument is the program and anything after it is
  // ignored.
  const auto args = splitCommandLine(fromU16(value));
  if (args.empty()) return std::nullopt;
  return std::filesystem::path(u16(args.front()));
}

Status setAutostartProgram(const std::filesystem::path& program) {
  RunKey key;
  if (const Status opened = openRunKey(KEY_SET_VALUE, key); !opened) return opened;
  if (!key.k) return fail(systemErrorText(ERROR_FILE_NOT_FOUND));
  // The quotes keep a path with spaces together as one argument when the value is split again.
  const std::wstring value = L"\"" + program.wstring() + L"\"";
  // The size counts bytes and includes the terminator: a 10-character value is written as 22
  // bytes.
  const LSTATUS rc = RegSetValueExW(key.k, u16(kRunValueName).c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()),
                                    DWORD((value.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS) return fail(systemErrorText(DWORD(rc)));
  return {};
}

Status deleteAutostart() {
  RunKey key;
  if (const Status opened = openRunKey(KEY_SET_VALUE, key); !opened) return opened;
  if (!key.k) return {};
  const LSTATUS rc = RegDeleteValueW(key.k, u16(kRunValueName).c_str());
  // A value that is already gone counts as deleted, so calling this again succeeds.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return fail(systemErrorText(DWORD(rc)));
  return {};
}

}  // namespace qv
