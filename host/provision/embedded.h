// What the host carries of the core it installs: the gzip stream and the constants the build
// derived from the two core builds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

// One difference between the previous core build and the current one: at `position` in the
// file, `oldBytes` become `newBytes` (same length).
struct UpgradeRecord {
  int64_t position;
  std::string_view oldBytes;
  std::string_view newBytes;
};

struct EmbeddedCore {
  std::string_view gzip;            // RFC 1952 stream of the current core
  int64_t size = 0;                 // decompressed size in bytes
  std::string_view digest;          // SHA-256 of the current core, 64 lower-case hex digits
  std::string_view previousDigest;  // the same for the previous build
  std::span<const UpgradeRecord> upgrade;
};

}  // namespace qv
