/*
 * Gathers what Windows knows of processes and files, and ends processes. openProcess reads a
 * process's facts and hands them back with the handle that can end it, so check and ending concern
 * the same process. A core publishes a small shared-memory record under a name made from its
 * process id; readCoreLife opens it by that name from another process. File identities come from
 * fileFacts, which falls back to a resolved path when there is no identity to read.
 */
#include "common/process_win32.h"

#include <tlhelp32.h>

#include <string>

#include "contract/names.h"

namespace qv {
namespace {

// A process asked to end is gone within moments; this bounds the wait for one that is not.
constexpr DWORD kEndWaitMs = 5000;
// Read, end and wait: all that is done with a process that may be ended.
constexpr DWORD kCheckAndEndAccess = PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE;
// Every session id is below this; a process whose session cannot be read gets it.
constexpr uint32_t kUnknownSession = 0xFFFFFFFF;
// A FILETIME counts in steps of 100 nanoseconds.
constexpr int64_t kFileTimeTicksPerMs = 10'000;

std::optional<std::filesystem::path> imageOf(HANDLE process) {
  // Room for the longest path Windows handles; with a smaller buffer the query would fail on a
  // long one.
  std::wstring path(32768, L'\0');
  DWORD size = DWORD(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::nullopt;
  path.resize(size);
  return std::filesystem::path(path);
}

// Opened for its identity only: any file or folder, shared every way, even a running program.
OwnedHandle openForIdentity(const std::filesystem::path& p) {
  return OwnedHandle{CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
}

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so both are tested.
bool opened(const OwnedHandle& file) { return file.h && file.h != INVALID_HANDLE_VALUE; }

std::wstring finalPath(HANDLE file) {
  std::wstring path(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
  // For a buffer too small the call returns the size it needs, so a result at or past the buffer's
  // size is a failure too.
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  return path;
}

// Upper case by the invariant table, as file names are compared.
std::wstring folded(const std::wstring& s) {
  std::wstring upper(s.size(), L'\0');
  if (s.empty() || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, s.data(), int(s.size()), upper.data(),
                                 int(upper.size()), nullptr, nullptr, 0) != int(s.size()))
    return s;
  return upper;
}

int64_t fileTimeMs(const FILETIME& t) {
  return int64_t((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / kFileTimeTicksPerMs;
}

// The record's fields, as two 64-bit cells.
constexpr size_t kLifeAnswered = 0, kLifeClosing = 1, kLifeCells = 2;

// Used by both publisher and reader, so the two names cannot drift apart.
std::wstring lifeRecordName(DWORD pid) { return std::wstring(kCoreLifePrefixWide.data()) + std::to_wstring(pid); }

// What the process said of itself, when it said anything.
void readCoreLife(DWORD pid, ProcessFacts& facts) {
  const OwnedHandle mapping{OpenFileMappingW(FILE_MAP_READ, FALSE, lifeRecordName(pid).c_str())};
  if (!mapping.h) return;
  const auto* record = static_cast<const volatile LONG64*>(MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, 0));
  if (!record) return;
  // The tick count runs from system start and is the same for all processes, so another process's
  // stamp can be subtracted from it directly.
  facts.sinceAnswerMs = int64_t(GetTickCount64()) - record[kLifeAnswered];
  facts.closing = record[kLifeClosing] != 0;
  UnmapViewOfFile(const_cast<const LONG64*>(record));
}

int64_t ageMsOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  // An unreadable creation time gives age 0, so the process looks newly started instead of long
  // stuck.
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  GetSystemTimeAsFileTime(&now);
  return fileTimeMs(now) - fileTimeMs(created);
}

}  // namespace

std::optional<std::filesystem::path> processImage(DWORD pid) {
  const OwnedHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)};
  if (!process.h) return std::nullopt;
  return imageOf(process.h);
}

std::optional<std::filesystem::path> windowImage(HWND w) {
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(w, &pid)) return std::nullopt;
  return processImage(pid);
}

bool sameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Compares only the text, ignoring case; neither path is looked up, so two spellings of one file
  // differ here. sameFilePath is the one that asks the file system.
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

FileFacts fileFacts(const std::filesystem::path& p) {
  FileFacts facts;
  if (const OwnedHandle file = openForIdentity(p); opened(file)) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file.h, &info)) {
      facts.id = FileId{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
      // The identity is enough for sameFile, so resolved stays empty.
      return facts;
    }
  }
  // A file that is not there: its folder resolved, as the folder of a file that is there would be.
  std::wstring full(32768, L'\0');
  const DWORD n = GetFullPathNameW(p.c_str(), DWORD(full.size()), full.data(), nullptr);
  if (n == 0 || n >= full.size()) return facts;
  full.resize(n);
  const std::filesystem::path absolute(full);
  const OwnedHandle folder = openForIdentity(absolute.parent_path());
  const std::wstring resolvedFolder = opened(folder) ? finalPath(folder.h) : std::wstring();
  // If C:\Link leads to D:\Apps, a missing C:\Link\a.exe resolves to \\?\D:\APPS\A.EXE, the same
  // as when it is reached through D:\Apps. When the folder cannot be opened either, the absolute
  // path is folded as it stands.
  facts.resolved = folded(resolvedFolder.empty() ? full : resolvedFolder + L"\\" + absolute.filename().wstring());
  return facts;
}

bool sameFilePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  return sameFile(fileFacts(a), fileFacts(b));
}

std::optional<OpenedProcess> openProcess(DWORD pid) {
  OwnedHandle handle{OpenProcess(kCheckAndEndAccess, FALSE, pid)};
  if (!handle.h) return std::nullopt;
  OpenedProcess p{pid, std::move(handle)};
  // The id names this process for as long as the handle is open.
  DWORD session = 0;
  p.facts.session = ProcessIdToSessionId(pid, &session) ? session : kUnknownSession;
  if (auto image = imageOf(p.handle.h)) {
    // Stays empty when the program file gives no identity, which stuckCoreVerdict answers with
    // OtherProgram.
    p.facts.program = fileFacts(*image).id;
    p.image = std::move(*image);
  }
  p.facts.ageMs = ageMsOf(p.handle.h);
  readCoreLife(pid, p.facts);
  return p;
}

std::vector<OpenedProcess> openProcessesNamed(const std::function<bool(const std::filesystem::path& fileName)>& match) {
  std::vector<OpenedProcess> found;
  const OwnedHandle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  if (snapshot.h == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.h, &entry); more; more = Process32NextW(snapshot.h, &entry)) {
    // The calling process is skipped, so it never appears among those a caller might end.
    if (entry.th32ProcessID == self || !match(std::filesystem::path(entry.szExeFile))) continue;
    // A process that has ended since the snapshot, or that refuses the access asked for, is left
    // out without an error.
    if (auto p = openProcess(entry.th32ProcessID)) found.push_back(std::move(*p));
  }
  return found;
}

uint32_t currentSession() {
  DWORD session = 0;
  return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? session : kUnknownSession;
}

int64_t ownAgeMs() { return ageMsOf(GetCurrentProcess()); }

CoreLifeRecord CoreLifeRecord::publish() {
  CoreLifeRecord life;
  // Backed by the paging file and filled with zeros, so the closing cell starts as false. The
  // mapping lives only while someone holds it open, hence the handle kept in the returned object.
  life.mapping_ = OwnedHandle{CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                 DWORD(kLifeCells * sizeof(LONG64)),
                                                 lifeRecordName(GetCurrentProcessId()).c_str())};
  if (!life.mapping_.h) return life;
  life.record_ = static_cast<volatile LONG64*>(MapViewOfFile(life.mapping_.h, FILE_MAP_WRITE, 0, 0, 0));
  // Stamped at once, since a zero left in the cell would read as silence since system start.
  life.answered();
  return life;
}

void CoreLifeRecord::answered() {
  // Does nothing when the view could not be mapped, so a core runs on without a record. The
  // exchange writes the 64-bit cell in one piece, in a 32-bit process too.
  if (record_) InterlockedExchange64(&record_[kLifeAnswered], LONG64(GetTickCount64()));
}

void CoreLifeRecord::closing() {
  // Nothing here clears the cell again: once closing, a core stays so for its readers.
  if (record_) InterlockedExchange64(&record_[kLifeClosing], 1);
}

bool windowAnswers(HWND w, DWORD limitMs) {
  DWORD_PTR result = 0;
  // WM_NULL asks nothing of the window, so a reply shows only that its thread still handles
  // messages. The call gives up early on a window the system already counts as hung, and this
  // thread handles no incoming sent messages while it waits.
  return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, limitMs, &result) != 0;
}

bool endProcess(HANDLE process) {
  // A process handle is signaled once the process has ended, so one already gone counts as
  // success.
  if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return true;
  TerminateProcess(process, 1);
  // TerminateProcess only starts the ending, so the wait decides the result; a refused termination
  // shows as false once the wait runs out.
  return WaitForSingleObject(process, kEndWaitMs) == WAIT_OBJECT_0;
}

}  // namespace qv
