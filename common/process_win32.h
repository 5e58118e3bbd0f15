// Other processes of the session: which program file each runs, whether a window of theirs
// answers, and ending them.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// A kernel handle closed when it goes out of scope; null and INVALID_HANDLE_VALUE hold nothing.
struct OwnedHandle {
  HANDLE h = nullptr;
  explicit OwnedHandle(HANDLE handle) : h(handle) {}
  ~OwnedHandle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// The program file of process `pid`, or nothing when it cannot be read.
std::optional<std::filesystem::path> processImage(DWORD pid);

// The program file of the process that owns `w`.
std::optional<std::filesystem::path> windowImage(HWND w);

// Whether two paths name the same file, compared as Windows compares file names.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

struct RunningProgram {
  DWORD pid;
  std::filesystem::path image;
};

// Every process but this one whose program file's name (without its folder) passes `match`.
std::vector<RunningProgram> processesWhere(const std::function<bool(const std::filesystem::path& fileName)>& match);

// Whether the window's thread handles a message within `limitMs`; a window the system already
// counts as hung (no message handled for five seconds) fails at once.
bool windowAnswers(HWND w, DWORD limitMs);

// Ends process `pid` and waits for it to be gone. True once it has ended.
bool endProcess(DWORD pid);

}  // namespace qv
