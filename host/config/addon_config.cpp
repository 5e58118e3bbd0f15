#include "host/config/addon_config.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/error.h"
#include "common/files.h"
#include "host/provision/paths.h"

namespace qv::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKnownKeys[] = {"compact_x", "compact_y", "has_pos", "last_deadline",
                                      "widget_translucent", "widget_locked", "finish_sound"};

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
  member("widget_translucent", [&](const nlohmann::json& v) { return takeBool(v, d.cfg.Translucent); });
  member("widget_locked", [&](const nlohmann::json& v) { return takeBool(v, d.cfg.Locked); });
  member("finish_sound", [&](const nlohmann::json& v) { return takeBool(v, d.cfg.FinishSound); });
  return d;
}

// The members of a stored file's text that this version does not know, in their order, each as
// its key and its value's JSON text; nothing for text that is not a JSON object.
std::vector<std::pair<std::string, std::string>> unknownMembers(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  for (const auto& [key, value] : j.items()) {
    if (std::ranges::find(kKnownKeys, key) == std::end(kKnownKeys)) out.emplace_back(key, value.dump());
  }
  return out;
}

// The file's exact text: two-space indentation, no newline after the closing brace; a choice at
// its default is left out, unknown members follow.
std::string encode(const AddonConfig& c, const std::vector<std::pair<std::string, std::string>>& unknown) {
  std::string out = strf("{\n  \"compact_x\": %d,\n  \"compact_y\": %d,\n  \"has_pos\": %s", c.CompactX, c.CompactY,
                         c.HasPos ? "true" : "false");
  if (c.LastDeadline != 0) out += strf(",\n  \"last_deadline\": %lld", static_cast<long long>(c.LastDeadline));
  const AddonConfig defaults;
  if (c.Translucent != defaults.Translucent) out += strf(",\n  \"widget_translucent\": %s", c.Translucent ? "true" : "false");
  if (c.Locked != defaults.Locked) out += strf(",\n  \"widget_locked\": %s", c.Locked ? "true" : "false");
  if (c.FinishSound != defaults.FinishSound) out += strf(",\n  \"finish_sound\": %s", c.FinishSound ? "true" : "false");
  for (const auto& [key, value] : unknown) out += ",\n  " + nlohmann::json(key).dump() + ": " + value;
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
  if (d.clean) saveAddonConfig(d.cfg);
  return d.cfg;
}

void saveAddonConfig(const AddonConfig& cfg) {
  const fs::path path = addonConfigPath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path tmp = withSuffix(path, kAddonTempSuffix);
  const auto stored = readFile(path);
  if (!writeFile(tmp, encode(cfg, unknownMembers(stored.value_or(std::string()))))) return;
  // A failed rename leaves the previous file; the side file may remain.
  (void)replaceFile(tmp, path);
}

}  // namespace qv::host
