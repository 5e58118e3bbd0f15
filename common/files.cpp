/*
 * Reads and writes whole files in binary mode and builds the name for a kept copy. The waiting
 * read repeats readFileShared only while that reports Busy.
 */
#include "common/files.h"

#include <fstream>
#include <iterator>
#include <thread>

#include "common/local_time.h"

namespace qv {

std::optional<std::string> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::expected<std::string, ReadFailure> readFileSharedWaiting(const std::filesystem::path& p,
                                                              std::chrono::milliseconds patience) {
  constexpr std::chrono::milliseconds kStep{100};
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  // The first attempt comes before any look at the deadline, so a patience of zero still reads
  // once.
  auto bytes = readFileShared(p);
  while (!bytes && bytes.error() == ReadFailure::Busy && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(kStep);
    bytes = readFileShared(p);
  }
  return bytes;
}

Status writeFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes what is still buffered, so the test below also catches a failure on the last
  // bytes, as well as a failed open.
  out.close();
  if (!out) return fail(strf("write %s failed", utf8Of(p).c_str()));
  return {};
}

std::filesystem::path unreadableCopyPath(const std::filesystem::path& file, int64_t nowMs) {
  std::filesystem::path copy = file;
  // Appended to the whole name, extension included: "a.json" becomes "a.json.unreadable-" and the
  // stamp.
  copy += pathOf(".unreadable-" + formatFileStamp(toLocal(nowMs)));
  return copy;
}

}  // namespace qv
