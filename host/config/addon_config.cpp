#include "host/config/addon_config.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/error.h"
#include "common/files.h"
#include "common/utf.h"
#include "host/provision/paths.h"

namespace qv::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kKnownKeys[] = {"compact_x", "compact_y", "has_pos", "last_deadline",
                                      "widget_translucent", "widget_locked", "finish_sound"};

// Stores an integer member that fits T; false for any other value. A null leaves the field.
template <class T>
bool takeInt(const Json& v, T& field) {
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

bool takeBool(const Json& v, bool& field) {
  if (v.is_null()) return true;
  if (!v.is_boolean()) return false;
  field = v.get<bool>();
  return true;
}

// How a stored file's text was read.
struct Stored {
  AddonConfig cfg;
  // The members this version does not know, in their order, each as its key and its value's
  // JSON text.
  std::vector<std::pair<std::string, std::string>> unknown;
  bool clean = false;   // every member read as written and of the right kind
  bool inPart = false;  // read only after text was replaced or members dropped, or not at all
};

// The text parsed with every container deeper than kMaxAddonNesting dropped with the top-level
// member that holds it, so nothing kept is deeper than the writer can take; `cut` tells whether
// one was. Discarded when the text is no JSON.
Json parseBounded(std::string_view text, bool& cut) {
  bool tooDeep = false;  // inside the current top-level member
  const Json::parser_callback_t bound = [&](int depth, Json::parse_event_t event, Json&) {
    using Event = Json::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxAddonNesting) {
      tooDeep = true;
      return false;
    }
    if (depth == 1 && tooDeep && (event == Event::object_end || event == Event::array_end)) {
      tooDeep = false;
      cut = true;
      return false;
    }
    return true;
  };
  Json j = Json::parse(text, bound, false);
  // The parser leaves a dropped array in its object as a discarded value.
  if (cut && j.is_object()) {
    for (auto it = j.begin(); it != j.end();) it = it->is_discarded() ? j.erase(it) : std::next(it);
  }
  return j;
}

// The text with each invalid UTF-8 sequence and each escape of an unpaired surrogate made U+FFFD,
// as the core reads its own file; nothing when there was none.
std::optional<std::string> withReplacedText(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD", kEscapedReplacement = "\\ufffd";
  // The code unit of a \\uXXXX escape at `at`.
  const auto unit = [&](size_t at) -> std::optional<unsigned> {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned v = 0;
    const char* end = text.data() + at + 6;
    const auto [ptr, ec] = std::from_chars(text.data() + at + 2, end, v, 16);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
  };
  const auto high = [](std::optional<unsigned> u) { return u && *u >= 0xD800 && *u <= 0xDBFF; };
  const auto low = [](std::optional<unsigned> u) { return u && *u >= 0xDC00 && *u <= 0xDFFF; };
  std::string out;
  bool replaced = false;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\\') {
      const std::optional<unsigned> u = unit(i);
      size_t len = std::min<size_t>(2, text.size() - i);  // a one-character escape
      if (high(u) && low(unit(i + 6))) {
        len = 12;  // a pair
      } else if (high(u) || low(u)) {
        out += kEscapedReplacement;
        replaced = true;
        i += 6;
        continue;
      } else if (u) {
        len = 6;
      }
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    const size_t start = i;
    bool valid = true;
    decodeUtf8(text, i, &valid);
    if (valid) {
      out.append(text.substr(start, i - start));
    } else {
      out += kReplacement;
      replaced = true;
    }
  }
  if (!replaced) return std::nullopt;
  return out;
}

// Members of the wrong kind are skipped and the rest still read. Text that is no JSON object even
// with its invalid text replaced gives nothing.
Stored read(std::string_view text) {
  Stored d;
  bool cut = false;
  Json j = parseBounded(text, cut);
  if (j.is_discarded()) {
    const std::optional<std::string> replaced = withReplacedText(text);
    j = replaced ? parseBounded(*replaced, cut) : Json(Json::value_t::discarded);
    d.inPart = true;
  }
  d.inPart = d.inPart || cut || !(j.is_object() || j.is_null());
  d.clean = !d.inPart;  // a bare null reads as nothing, without error
  if (!j.is_object()) return d;
  auto member = [&](const char* key, auto take) {
    const auto it = j.find(key);
    if (it != j.end() && !take(*it)) d.clean = false;
  };
  member("compact_x", [&](const Json& v) { return takeInt(v, d.cfg.CompactX); });
  member("compact_y", [&](const Json& v) { return takeInt(v, d.cfg.CompactY); });
  member("has_pos", [&](const Json& v) { return takeBool(v, d.cfg.HasPos); });
  member("last_deadline", [&](const Json& v) { return takeInt(v, d.cfg.LastDeadline); });
  member("widget_translucent", [&](const Json& v) { return takeBool(v, d.cfg.Translucent); });
  member("widget_locked", [&](const Json& v) { return takeBool(v, d.cfg.Locked); });
  member("finish_sound", [&](const Json& v) { return takeBool(v, d.cfg.FinishSound); });
  for (const auto& [key, value] : j.items()) {
    if (std::ranges::find(kKnownKeys, key) == std::end(kKnownKeys)) d.unknown.emplace_back(key, value.dump());
  }
  return d;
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

// Why the stored file gave no text: there is none, another program holds it, or it could not be
// read (or is too large to be one of ours).
enum class Unread : uint8_t { Missing, Held, Unreadable };

std::expected<std::string, Unread> readStored(const fs::path& path, std::chrono::milliseconds patience) {
  std::error_code ec;
  // Whatever else stands under the name is no file of ours to read or keep.
  if (!fs::is_regular_file(path, ec)) return std::unexpected(Unread::Missing);
  if (fs::file_size(path, ec) > kMaxAddonFileBytes && !ec) return std::unexpected(Unread::Unreadable);
  auto text = readFileSharedWaiting(path, patience);
  if (text) return std::move(*text);
  switch (text.error()) {
    case ReadFailure::Missing: return std::unexpected(Unread::Missing);
    case ReadFailure::Busy: return std::unexpected(Unread::Held);
    case ReadFailure::Failed: break;
  }
  return std::unexpected(Unread::Unreadable);
}

}  // namespace

fs::path addonConfigPath() { return appDataDir() / pathOf(kAddonFile); }

AddonConfig overlayChanges(const AddonConfig& base, const AddonConfig& live, const AddonConfig& stored) {
  AddonConfig out = stored;
  if (live.CompactX != base.CompactX || live.CompactY != base.CompactY || live.HasPos != base.HasPos) {
    out.CompactX = live.CompactX;
    out.CompactY = live.CompactY;
    out.HasPos = live.HasPos;
  }
  const auto take = [&](auto AddonConfig::*field) {
    if (live.*field != base.*field) out.*field = live.*field;
  };
  take(&AddonConfig::LastDeadline);
  take(&AddonConfig::Translucent);
  take(&AddonConfig::Locked);
  take(&AddonConfig::FinishSound);
  return out;
}

AddonConfig loadAddonConfig(AddonFile& file, std::chrono::milliseconds patience) {
  file = AddonFile{};
  const auto text = readStored(addonConfigPath(), patience);
  if (text) {
    file.stored = read(*text).cfg;
    return file.stored;
  }
  if (text.error() == Unread::Held) {
    file.held = true;
    return {};
  }
  if (text.error() != Unread::Missing) return {};
  const auto legacy = readFile(appDataDir() / pathOf(kLegacyAddonFile));
  if (!legacy) return {};
  const Stored d = read(*legacy);
  AddonConfig cfg = d.cfg;
  if (d.clean) (void)saveAddonConfig(cfg, file);
  return cfg;
}

Status saveAddonConfig(AddonConfig& cfg, AddonFile& file) {
  const fs::path path = addonConfigPath();
  const auto failed = [&](std::string_view why) {
    return fail(strf("无法保存设置：%s\n原因：%.*s", utf8Of(path).c_str(), int(why.size()), why.data()));
  };
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const auto text = readStored(path, std::chrono::milliseconds(0));
  if (!text && text.error() == Unread::Held) return failed(kAddonHeldText);
  const Stored stored = text ? read(*text) : Stored{};
  if (file.held) {
    // The user's changes since the start go over what the file holds, now that it is read.
    cfg = overlayChanges(file.stored, cfg, stored.cfg);
    file.held = false;
    file.stored = stored.cfg;
    if (text && stored.clean && cfg == stored.cfg) return {};
  }
  // What could not be read whole is kept beside the file, as the core keeps its own, before the
  // save replaces it; a file that could not be read at all is moved there as it is. While it
  // cannot be kept, nothing is replaced.
  if (text && !stored.clean) {
    if (Status kept = writeFile(unreadableCopyPath(path, nowMs()), *text); !kept) return failed(kept.error().message());
  } else if (!text && text.error() == Unread::Unreadable) {
    if (Status kept = replaceFile(path, unreadableCopyPath(path, nowMs())); !kept) return failed(kept.error().message());
  }
  const fs::path tmp = withSuffix(path, kAddonTempSuffix);
  Status saved = writeFile(tmp, encode(cfg, stored.unknown));
  if (saved) saved = replaceFile(tmp, path);
  if (saved) {
    file.stored = cfg;
    return {};
  }
  fs::remove(tmp, ec);
  return failed(saved.error().message());
}

}  // namespace qv::host
