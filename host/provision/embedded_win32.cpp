/*
 * Pairs the gzip stream found in the running program's own resources with the build's constants;
 * the stream is a view into the loaded module, so nothing is copied or freed.
 */
#include "host/provision/embedded_win32.h"

#include <windows.h>

#include "core_embed.h"

namespace qv {

EmbeddedCore embeddedCore() {
  std::string_view gzip;
  if (HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(embedded::kCoreResourceId), MAKEINTRESOURCEW(10))) {
    if (HGLOBAL data = LoadResource(nullptr, res))
      gzip = std::string_view(static_cast<const char*>(LockResource(data)), SizeofResource(nullptr, res));
  }
  return EmbeddedCore{gzip, embedded::kCoreSize, embedded::kCoreDigest, embedded::kPreviousCoreDigest,
                      embedded::kUpgradeTable};
}

}  // namespace qv
