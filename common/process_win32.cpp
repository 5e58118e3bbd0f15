#include "common/process_win32.h"

#include <tlhelp32.h>

#include <string>

namespace qv {
namespace {

// A process asked to end is gone within moments; this bounds the wait for one that is not.
constexpr DWORD kEndWaitMs = 5000;

}  // namespace

std::optional<std::filesystem::path> processImage(DWORD pid) {
  const OwnedHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)};
  if (!process.h) return std::nullopt;
  std::wstring path(32768, L'\0');
  DWORD size = DWORD(path.size());
  if (!QueryFullProcessImageNameW(process.h, 0, path.data(), &size)) return std::nullopt;
  path.resize(size);
  return std::filesystem::path(path);
}

std::optional<std::filesystem::path> windowImage(HWND w) {
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(w, &pid)) return std::nullopt;
  return processImage(pid);
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<RunningProgram> processesWhere(const std::function<bool(const std::filesystem::path& fileName)>& match) {
  std::vector<RunningProgram> found;
  const OwnedHandle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  if (snapshot.h == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.h, &entry); more; more = Process32NextW(snapshot.h, &entry)) {
    if (entry.th32ProcessID == self || !match(std::filesystem::path(entry.szExeFile))) continue;
    if (auto image = processImage(entry.th32ProcessID)) found.push_back({entry.th32ProcessID, std::move(*image)});
  }
  return found;
}

bool windowAnswers(HWND w, DWORD limitMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, limitMs, &result) != 0;
}

bool endProcess(DWORD pid) {
  const OwnedHandle process{OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)};
  if (!process.h) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process any more
  if (WaitForSingleObject(process.h, 0) == WAIT_OBJECT_0) return true;
  TerminateProcess(process.h, 1);
  return WaitForSingleObject(process.h, kEndWaitMs) == WAIT_OBJECT_0;
}

}  // namespace qv
