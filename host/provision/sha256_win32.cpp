#include "host/provision/sha256_win32.h"

#include <windows.h>
#include <bcrypt.h>

#include <fstream>
#include <vector>

#include "common/files.h"

namespace qv {
namespace {

// Closes the algorithm and hash handles on every way out.
struct HashHandles {
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~HashHandles() {
    if (hash) BCryptDestroyHash(hash);
    if (alg) BCryptCloseAlgorithmProvider(alg, 0);
  }
};

std::unexpected<Error> cngFailure(const char* call, NTSTATUS status) {
  return fail(strf("%s: status 0x%08lx", call, static_cast<unsigned long>(status)));
}

}  // namespace

Result<std::string> sha256File(const std::filesystem::path& file) {
  HashHandles h;
  if (const NTSTATUS s = BCryptOpenAlgorithmProvider(&h.alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0); s < 0)
    return cngFailure("BCryptOpenAlgorithmProvider", s);
  if (const NTSTATUS s = BCryptCreateHash(h.alg, &h.hash, nullptr, 0, nullptr, 0, 0); s < 0)
    return cngFailure("BCryptCreateHash", s);

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(strf("open %s failed", utf8Of(file).c_str()));
  std::vector<char> chunk(1 << 16);
  while (in) {
    in.read(chunk.data(), std::streamsize(chunk.size()));
    const ULONG n = ULONG(in.gcount());
    if (n == 0) break;
    if (const NTSTATUS s = BCryptHashData(h.hash, reinterpret_cast<PUCHAR>(chunk.data()), n, 0); s < 0)
      return cngFailure("BCryptHashData", s);
  }
  if (in.bad()) return fail(strf("read %s failed", utf8Of(file).c_str()));

  unsigned char digest[32];
  if (const NTSTATUS s = BCryptFinishHash(h.hash, digest, sizeof digest, 0); s < 0)
    return cngFailure("BCryptFinishHash", s);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xF];
  }
  return hex;
}

}  // namespace qv
