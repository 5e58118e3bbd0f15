#include "host/config/addon_config.h"

#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/error.h"
#include "core/persist/platform.h"

namespace qv::host {
namespace {

namespace fs = std::filesystem;

// The host's folder under LOCALAPPDATA, shared with the installed core files.
constexpr std::string_view kHostDataFolder = "Quorvell";
constexpr std::string_view kAddonFile = "addon1400.json";
constexpr std::string_view kLegacyAddonFile = "addon1300.json";

fs::path dataFolder() {
  const std::string local = envVar("LOCALAPPDATA");
  std::error_code ec;
  const fs::path base = local.empty() ? fs::temp_directory_path(ec) : pathOf(local);
  return base / pathOf(kHostDataFolder);
}

std::optional<std::string> readWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) out.append(buf, size_t(in.gcount()));
  if (in.bad()) return std::nullopt;
  return out;
}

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

bool writeWhole(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

fs::path addonConfigPath() { return dataFolder() / pathOf(kAddonFile); }

AddonConfig loadAddonConfig() {
  if (const auto text = readWhole(addonConfigPath())) return decode(*text).cfg;
  const auto legacy = readWhole(dataFolder() / pathOf(kLegacyAddonFile));
  if (!legacy) return {};
  const Decoded d = decode(*legacy);
  if (d.clean) saveAddonConfig(d.cfg.CompactX, d.cfg.CompactY, d.cfg.HasPos, d.cfg.LastDeadline);
  return d.cfg;
}

void saveAddonConfig(int32_t x, int32_t y, bool hasPos, int64_t lastDeadline) {
  const fs::path path = addonConfigPath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  if (!writeWhole(tmp, encode(x, y, hasPos, lastDeadline))) return;
  // A failed rename leaves the previous file; the side file may remain.
  (void)replaceFile(tmp, path);
}

}  // namespace qv::host
