// Other processes of the session: which program file each runs, whether a window of theirs
// answers, and ending them; and whether two paths name one file.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/process_check.h"

namespace qv {

// A kernel handle closed when it goes out of scope; null and INVALID_HANDLE_VALUE hold nothing.
struct OwnedHandle {
  HANDLE h = nullptr;
  explicit OwnedHandle(HANDLE handle) : h(handle) {}
  ~OwnedHandle() { close(); }
  OwnedHandle(OwnedHandle&& other) noexcept : h(std::exchange(other.h, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      close();
      h = std::exchange(other.h, nullptr);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

 private:
  void close() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// The program file of process `pid`, or nothing when it cannot be read.
std::optional<std::filesystem::path> processImage(DWORD pid);

// The program file of the process that owns `w`.
std::optional<std::filesystem::path> windowImage(HWND w);

// Whether two file names (without their folders) are equal as Windows compares names.
bool sameName(const std::filesystem::path& a, const std::filesystem::path& b);

// The identity of the file at `p`, or its resolved path when it cannot be opened.
FileFacts fileFacts(const std::filesystem::path& p);

// Whether two paths name the same file, by the file's identity rather than the path's spelling
// (an 8.3 short folder names the same file as its long form); see sameFile.
bool sameFilePath(const std::filesystem::path& a, const std::filesystem::path& b);

// A process opened once with the rights to read it, end it and wait for it. What is checked of it
// is read on this handle, and this handle is what ends it: while it is open the process id cannot
// be given to another process.
struct OpenedProcess {
  DWORD pid = 0;
  OwnedHandle handle{nullptr};
  ProcessFacts facts;
  std::filesystem::path image;  // empty when it cannot be read
};

// Process `pid`, when it can be opened with those rights.
std::optional<OpenedProcess> openProcess(DWORD pid);

// Every process but this one whose program file's name (without its folder) passes `match` and
// that can be opened with those rights, of any session.
std::vector<OpenedProcess> openProcessesNamed(const std::function<bool(const std::filesystem::path& fileName)>& match);

// The logon session of this process.
uint32_t currentSession();

// How long this process has run.
int64_t ownAgeMs();

// What this process, a core holding the instance marker, tells other starts of itself (read into
// ProcessFacts by openProcess): when its window last answered, and that it is closing. Published
// for the process's life; one that could not be made tells nothing, and the core runs all the same.
class CoreLifeRecord {
 public:
  CoreLifeRecord() = default;
  // Made as answering now.
  static CoreLifeRecord publish();
  // The window has just handled a message of its own loop.
  void answered();
  // From here until the process ends the window answers no more: it saves on the way out.
  void closing();

 private:
  OwnedHandle mapping_{nullptr};
  volatile LONG64* record_ = nullptr;  // the last answer's tick count, then the closing flag
};

// Whether the window's thread handles a message within `limitMs`; a window the system already
// counts as hung (no message handled for five seconds) fails at once.
bool windowAnswers(HWND w, DWORD limitMs);

// Ends the process on its handle (which needs terminate and synchronize rights) and waits for it
// to be gone. True once it has ended.
bool endProcess(HANDLE process);

}  // namespace qv
