/*
 * Puts the carried core in place by the cheapest way that works. ensureCoreAndIcon first moves a
 * previous build's file to the current path; ensureCoreFast then tries to patch it, next to accept
 * the copy already there, and last to decompress a new one. A side file next to the core records
 * its digest, which spares hashing the core on each run, so it must be written only after the core
 * it describes. restoreInstalledCore passes over that record and hashes the core itself.
 */
#include "host/provision/install.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/files.h"
#include "host/provision/paths.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Text made up of blanks alone gives an empty view.
std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// A side file is trusted only when it holds exactly the expected digest (surrounding blanks allowed).
bool sideFileHolds(const fs::path& sidePath, std::string_view digest) {
  const auto bytes = readFile(sidePath);
  return bytes && trimSpace(*bytes) == digest;
}

// A failed write is ignored, as it costs only time: without a matching side file, a later run
// hashes the core or writes it again.
void writeSideFile(const fs::path& sidePath, std::string_view digest) { (void)writeFile(sidePath, digest); }

std::string lastSystemError() { return std::strerror(errno); }

// The gzip stream decompressed into `out`, counting the bytes; the stream's checksum and length
// trailer are checked by zlib before it reports the end.
Result<int64_t> inflateInto(std::string_view gzip, std::FILE* out) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return fail("gzip: cannot start the decompressor");
  // Set up only after the start succeeded, so that each return below releases the decompressor's
  // memory.
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  // The whole stream is handed over at once, so the loop renews only the output buffer.
  zs.avail_in = uInt(gzip.size());
  std::vector<unsigned char> chunk(1 << 16);
  int64_t count = 0;
  for (;;) {
    zs.next_out = chunk.data();
    zs.avail_out = uInt(chunk.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = chunk.size() - zs.avail_out;
    if (produced > 0 && std::fwrite(chunk.data(), 1, produced, out) != produced)
      return fail(strf("write: %s", lastSystemError().c_str()));
    count += int64_t(produced);
    if (rc == Z_STREAM_END) return count;
    // The output buffer is empty again on each round, so a lack of progress with no input left
    // means that the stream was cut short.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) return fail("gzip: unexpected end of the stream");
    if (rc != Z_OK) return fail(strf("gzip: %s", zs.msg ? zs.msg : "damaged stream"));
  }
}

}  // namespace

fs::path installedCorePath() { return appDataDir() / pathOf(kCoreFileName); }
fs::path previousCorePath() { return appDataDir() / pathOf(kPreviousCoreFileName); }

Result<fs::path> ensureCoreAndIcon(const EmbeddedCore& core, const FileHasher& sha256) {
  const fs::path corePath = installedCorePath();
  const fs::path previousPath = previousCorePath();
  const fs::path sidePath = withSuffix(corePath, kDigestSuffix);

  std::error_code ec;
  // Only a definite "not found" lets the move go ahead: an existing core is not replaced by the
  // older one, and a status that cannot be read does not count as absence.
  if (fs::status(corePath, ec).type() == fs::file_type::not_found && fs::exists(previousPath, ec)) {
    fs::rename(previousPath, corePath, ec);
    // The side file has to follow its core, because tryUpgradePreviousCore recognises the previous
    // build by it. Errors of both renames are left to ensureCoreFast, which writes the core afresh
    // if no usable file arrived.
    fs::rename(withSuffix(previousPath, kDigestSuffix), sidePath, ec);
  }
  if (auto ready = ensureCoreFast(corePath, core, sha256); !ready) return std::unexpected(ready.error());
  return corePath;
}

Status ensureCoreFast(const fs::path& corePath, const EmbeddedCore& core, const FileHasher& sha256) {
  const fs::path sidePath = withSuffix(corePath, kDigestSuffix);
  // Comes first because a side file naming the previous build would otherwise lead to a full
  // rewrite below.
  if (tryUpgradePreviousCore(corePath, sidePath, core)) return {};

  std::error_code ec;
  const auto size = fs::file_size(corePath, ec);
  if (!ec && int64_t(size) == core.size) {
    // A readable side file decides alone: if it names another digest, the core is rewritten
    // without hashing. Only when it cannot be read is the core hashed, and a match is recorded for
    // the next run.
    if (const auto side = readFile(sidePath)) {
      if (trimSpace(*side) == core.digest) return {};
    } else if (const auto digest = sha256(corePath); digest && *digest == core.digest) {
      writeSideFile(sidePath, core.digest);
      return {};
    }
  }
  if (auto written = writeEmbeddedCore(corePath, core); !written) return written;
  writeSideFile(sidePath, core.digest);
  return {};
}

bool restoreInstalledCore(const fs::path& corePath, const EmbeddedCore& core, const FileHasher& sha256) {
  // A digest that cannot be computed counts as a mismatch. False therefore means either that the
  // core was already the carried one or that rewriting it failed.
  if (const auto digest = sha256(corePath); digest && *digest == core.digest) return false;
  if (!writeEmbeddedCore(corePath, core)) return false;
  writeSideFile(withSuffix(corePath, kDigestSuffix), core.digest);
  return true;
}

bool tryUpgradePreviousCore(const fs::path& corePath, const fs::path& sidePath, const EmbeddedCore& core) {
  if (!sideFileHolds(sidePath, core.previousDigest)) return false;
  {
    // Opening for both reading and writing keeps the existing content and fails if there is no
    // file.
    std::fstream file(corePath, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) return false;
    // Every old text is checked before anything is written, so a mismatch leaves the file as it was.
    for (const UpgradeRecord& r : core.upgrade) {
      std::string old(r.oldBytes.size(), '\0');
      if (!file.seekg(r.position) || !file.read(old.data(), std::streamsize(old.size())) || old != r.oldBytes)
        return false;
    }
    for (const UpgradeRecord& r : core.upgrade) {
      // If a write fails part-way, the side file still names the previous build, so ensureCoreFast
      // goes on to replace the whole file.
      if (!file.seekp(r.position) || !file.write(r.newBytes.data(), std::streamsize(r.newBytes.size())))
        return false;
    }
    // Closing flushes buffered writes, so a late failure shows here, before the side file is
    // changed to the new digest.
    file.close();
    if (!file) return false;
  }
  return bool(writeFile(sidePath, core.digest));
}

Status writeEmbeddedCore(const fs::path& corePath, const EmbeddedCore& core) {
  std::error_code ec;
  fs::create_directories(corePath.parent_path(), ec);
  if (ec) return fail(strf("mkdir %s: %s", utf8Of(corePath.parent_path()).c_str(), ec.message().c_str()));
  constexpr std::string_view kGzipMagic = "\x1f\x8b\x08";
  // Checked before the temporary file is created; the empty stream of a missing resource ends here
  // too.
  if (!core.gzip.starts_with(kGzipMagic)) return fail("gzip: invalid header");

  const fs::path temp = withSuffix(corePath, kCoreTempSuffix);
#ifdef _WIN32
  std::FILE* out = _wfopen(temp.c_str(), L"w+b");
#else
  std::FILE* out = std::fopen(temp.c_str(), "w+b");
#endif
  if (!out) return fail(strf("open %s: %s", utf8Of(temp).c_str(), lastSystemError().c_str()));
  const Result<int64_t> count = inflateInto(core.gzip, out);
  // The file must be closed before it is renamed or removed, and closing can itself fail when the
  // last buffered bytes are written. The error text is taken at once, before the removal can
  // change errno.
  const bool closed = std::fclose(out) == 0;
  const std::string closeError = closed ? "" : lastSystemError();
  if (!count || !closed) {
    fs::remove(temp, ec);
    if (!count) return std::unexpected(count.error());
    return fail(strf("close %s: %s", utf8Of(temp).c_str(), closeError.c_str()));
  }
  // zlib has already matched the stream against its own trailer; this also ties it to the size the
  // build recorded.
  if (*count != core.size) {
    fs::remove(temp, ec);
    return fail(strf("内嵌核心解压尺寸异常: %lld", static_cast<long long>(*count)));
  }
  // One rename replaces the old core, so a failure never leaves the user without one.
  return replaceFile(temp, corePath);
}

}  // namespace qv
