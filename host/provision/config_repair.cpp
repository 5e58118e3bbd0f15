#include "host/provision/config_repair.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/files.h"
#include "common/local_time.h"
#include "host/provision/paths.h"

namespace qv {
namespace {

using nlohmann::json;

// An object nested deeper than kMaxCoreConfigNesting counts as unreadable: writing it out again
// (and copying it) recurses once per level. The parser itself keeps its nesting on the heap, and
// once the file is known to be too deep it builds nothing more.
std::optional<json> parseObject(std::string_view config) {
  bool tooDeep = false;
  const json::parser_callback_t bound = [&](int depth, json::parse_event_t event, json&) {
    using Event = json::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxCoreConfigNesting) tooDeep = true;
    return !tooDeep;
  };
  json value = json::parse(config, bound, /*allow_exceptions=*/false);
  if (tooDeep || !value.is_object()) return std::nullopt;
  return std::optional<json>(std::move(value));
}

// Sorted keys (the object keeps them so), two-space indentation, no line end after the brace.
std::optional<std::string> serialise(const json& value) {
  try {
    return value.dump(2);
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// Writes `bytes` to `config` + `suffix`, then renames that over `config`.
bool replaceThroughSideFile(const std::filesystem::path& config, std::string_view suffix, std::string_view bytes) {
  const std::filesystem::path side = withSuffix(config, suffix);
  return writeFile(side, bytes) && replaceFile(side, config);
}

}  // namespace

std::optional<std::string> withoutVersionOverride(std::string_view config) {
  auto object = parseObject(config);
  if (!object) return std::nullopt;
  const auto it = object->find("version_override");
  if (it == object->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  *it = "";
  return serialise(*object);
}

std::optional<std::string> withRunStateCleared(std::string_view config) {
  json object = parseObject(config).value_or(json::object());
  for (const char* key : {"days", "hours", "total_ms", "precise_target", "preview_remaining", "end_at", "start_at",
                          "paused_remaining"})
    object[key] = 0;
  for (const char* key : {"started", "running", "reminder_sent"}) object[key] = false;
  return serialise(object);
}

void normalizeVersionOverride() {
  const std::filesystem::path config = coreConfigPath();
  const auto bytes = readFile(config);
  if (!bytes) return;
  if (const auto cleaned = withoutVersionOverride(*bytes)) (void)replaceThroughSideFile(config, ".versionfix", *cleaned);
}

ConfigRepair recoverCoreConfig() {
  const std::filesystem::path config = coreConfigPath();
  const auto bytes = readFile(config);
  if (!bytes) return {};
  ConfigRepair result;
  result.backup = withSuffix(config, ".crashbak-" + formatFileStamp(toLocal(nowMs())));
  (void)writeFile(result.backup, *bytes);
  if (const auto repaired = withRunStateCleared(*bytes))
    result.repaired = replaceThroughSideFile(config, ".recovery", *repaired);
  return result;
}

}  // namespace qv
