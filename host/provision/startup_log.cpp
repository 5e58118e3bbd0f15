#include "host/provision/startup_log.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "common/clock.h"
#include "common/error.h"
#include "common/files.h"
#include "common/local_time.h"
#include "host/provision/paths.h"

namespace qv {

std::string errorLogLine(int64_t unixMs, std::string_view message) {
  const LocalTime t = toLocal(unixMs);
  // The zone is the difference between the local wall clock read as UTC and the instant.
  const auto days = std::chrono::sys_days(std::chrono::year(t.year) / t.month / t.day).time_since_epoch().count();
  const int64_t wallSeconds = int64_t(days) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  const int64_t unixSeconds = unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
  const int64_t offsetMinutes = (wallSeconds - unixSeconds) / 60;
  std::string zone = "Z";
  if (offsetMinutes != 0) {
    const int64_t a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    zone = strf("%c%02lld:%02lld", offsetMinutes < 0 ? '-' : '+', static_cast<long long>(a / 60),
                static_cast<long long>(a % 60));
  }
  return strf("%04d-%02d-%02dT%02d:%02d:%02d%s ", t.year, t.month, t.day, t.hour, t.minute, t.second, zone.c_str()) +
         std::string(message) + "\r\n";
}

std::string startupErrorText(std::string_view message, const std::optional<std::filesystem::path>& logPath) {
  std::string text = "Quorvell 启动失败\n\n" + std::string(message);
  if (logPath) text += "\n\n错误详情已写入：\n" + utf8Of(*logPath);
  return text;
}

std::string appendedErrorLog(std::string_view log, std::string_view line, size_t bound) {
  if (log.size() + line.size() <= bound) return std::string(log) + std::string(line);
  const size_t excess = log.size() + line.size() - bound;
  // The first line that starts at or past the excess.
  const size_t end = excess > log.size() ? std::string_view::npos : log.find('\n', excess - 1);
  if (end == std::string_view::npos) return std::string(line);
  return std::string(log.substr(end + 1)) + std::string(line);
}

std::optional<std::filesystem::path> writeErrorLog(std::string_view message) {
  const std::filesystem::path dir = appDataDir();
  const std::filesystem::path log = dir / pathOf(kErrorLogName);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Only the log's last bound of bytes can stay; a line cut there is dropped whole.
  std::string tail;
  if (std::ifstream in{log, std::ios::binary}) {
    const auto size = std::filesystem::file_size(log, ec);
    if (!ec && size > kErrorLogBound) in.seekg(std::streamoff(size - kErrorLogBound));
    tail.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!writeFile(log, appendedErrorLog(tail, errorLogLine(nowMs(), message), kErrorLogBound))) return std::nullopt;
  return log;
}

}  // namespace qv
