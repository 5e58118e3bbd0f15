// Whether two paths name one file, and whether a process may be ended as a stuck core: decided
// from facts the platform reads (a file's identity, a process's session, program file and age),
// so that the decisions are tested without Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qv {

// A file as the file system knows it: the volume's serial number and the file's index on it.
// Two paths name the same file exactly when these agree, whatever their spelling (a short 8.3
// form, another case, a link).
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

// What is known of a path: the identity of the file it names when that file could be opened, and
// the path resolved by the platform (long form, folder links followed) and folded for comparison.
struct FileFacts {
  std::optional<FileId> id;
  std::wstring resolved;
};

// Two existing files are the same when their identities are; a file that exists is never the same
// as one that does not; two missing files (a value naming a file since renamed) by their resolved
// paths.
bool sameFile(const FileFacts& a, const FileFacts& b);

// What is read of a process on the one handle that would end it.
struct ProcessFacts {
  uint32_t session = 0;
  std::optional<FileId> program;  // none when its program file cannot be read
  int64_t ageMs = 0;              // since the process was created
};

// What ending a core that holds the instance marker without an answering window is checked
// against: this process's logon session, the program files of the cores that may be ended, and
// how long a core may take to show its window before it counts as stuck.
struct StuckCoreRule {
  uint32_t session = 0;
  std::span<const FileId> programs;
  int64_t stuckAfterMs = 0;
};

enum class EndVerdict {
  End,           // a core of these programs, of this session, past the bound
  OtherSession,  // the instance marker is per session: a core of another session is not in the way
  OtherProgram,  // not one of these programs (or its program cannot be read): never ended
  TooYoung,      // may still be starting: wait until it has had the bound
};

EndVerdict stuckCoreVerdict(const ProcessFacts& process, const StuckCoreRule& rule);

}  // namespace qv
