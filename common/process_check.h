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
  // What a core says of itself once it holds the instance marker: how long ago its window last
  // answered (none from a process that says nothing: one still starting, a core of an earlier
  // release, any other program), and whether it is closing, when its window answers no more
  // while it saves on the way out.
  std::optional<int64_t> sinceAnswerMs;
  bool closing = false;
};

// What ending a core that holds the instance marker without an answering window is checked
// against: this process's logon session, the program files of the cores that may be ended, and
// how long a core may go without answering before it counts as stuck.
struct StuckCoreRule {
  uint32_t session = 0;
  std::span<const FileId> programs;
  int64_t stuckAfterMs = 0;
  // How that is counted. A start that has just found the window not answering (the host's)
  // counts the core's whole age. A core starting, whose probes cannot tell a busy window from a
  // stuck one, counts from when the core last said its window answered, and only its age when it
  // never said.
  bool sinceLastAnswer = false;
};

enum class EndVerdict {
  End,           // a core of these programs, of this session, silent for the bound
  OtherSession,  // the instance marker is per session: a core of another session is not in the way
  OtherProgram,  // not one of these programs (or its program cannot be read): never ended
  Closing,       // saving on its way out: it ends by itself, and ending it could cut the save short
  NotYetStuck,   // may still be starting, or answered within the bound: wait until it has had it
};

EndVerdict stuckCoreVerdict(const ProcessFacts& process, const StuckCoreRule& rule);

}  // namespace qv
