#include "host/config/addon_config.h"

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "common/error.h"
#include "common/files.h"
#include "host/provision/paths.h"

namespace qv::host {
namespace {

namespace fs = std::filesystem;

// Stores an integer member that fits T; false for any other value. A null leaves the field.
template <class T>
bool takeInt(const nlohmann::json& v, T& field) {
  if (v.is_null()) return true;
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    if (n > uint64_t(std::numeric_limits<T>::max())) return false;
    field = T(n);
    return true;
  }
  if (!v.is_number_integer()) return false;
  const int64_t n = v.get<int64_t>();
  if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
  field = T(n);
  return true;
}

bool takeBool(const nlohmann::json& v, bool& field) {
  if (v.is_null()) return true;
  if (!v.is_boolean()) return false;
  field = v.get<bool>();
  return true;
}

struct Decoded {
  AddonConfig cfg;
  bool clean = false;  // every member decoded
};

// Members of the wrong kind are skipped and the rest still decoded; text that is not a JSON
// object decodes to nothing.
Decoded decode(std::string_view text) {
  Decoded d;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return d;
  d.clean = j.is_object() || j.is_null();  // a bare null decodes to nothing, without error
  if (!j.is_object()) return d;
  auto member = [&](const char* key, auto take) {
    const auto it = j.find(key);
    if (it != j.end() && !take(*it)) d.clean = false;
  };
  member("compact_x", [&](const nlohmann::json& v) { return takeInt(v, d.cfg.CompactX); });
  member("compact_y", [&](const nlohmann::json& v) { return takeInt(v, d.cfg.CompactY); });
  member("has_pos", [&](const nlohmann::json& v) { return takeBool(v, d.cfg.HasPos); });
  member("last_deadline", [&](const nlohmann::json& v) { return takeInt(v, d.cfg.LastDeadline); });
  return d;
}

// The file's exact text: two-space indentation, no newline after the closing brace.
std::string encode(int32_t x, int32_t y, bool hasPos, int64_t lastDeadline) {
  std::string out = strf("{\n  \"compact_x\": %d,\n  \"compact_y\": %d,\n  \"has_pos\": %s", x, y,
                         hasPos ? "true" : "false");
  if (lastDeadline != 0) out += strf(",\n  \"last_deadline\": %lld", static_cast<long long>(lastDeadline));
  out += "\n}";
  return out;
}

}  // namespace

fs::path addonConfigPath() { return appDataDir() / pathOf(kAddonFile); }

AddonConfig loadAddonConfig() {
  if (const auto text = readFile(addonConfigPath())) return decode(*text).cfg;
  const auto legacy = readFile(appDataDir() / pathOf(kLegacyAddonFile));
  if (!legacy) return {};
  const Decoded d = decode(*legacy);
  if (d.clean) saveAddonConfig(d.cfg.CompactX, d.cfg.CompactY, d.cfg.HasPos, d.cfg.LastDeadline);
  return d.cfg;
}

void saveAddonConfig(int32_t x, int32_t y, bool hasPos, int64_t lastDeadline) {
  const fs::path path = addonConfigPath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path tmp = withSuffix(path, kAddonTempSuffix);
  if (!writeFile(tmp, encode(x, y, hasPos, lastDeadline))) return;
  // A failed rename leaves the previous file; the side file may remain.
  (void)replaceFile(tmp, path);
}

}  // namespace qv::host
