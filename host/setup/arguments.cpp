/*
 * Turns the text after the program's name into a HostRequest, or into an error whose message names
 * the argument at fault. The line is split into arguments, the first one picks the action, and the
 * two deadline options pass their value to a parser of their own. Nothing is carried out and no
 * clock is read here: the caller passes in the current time. A length stays a length in the
 * request until commandDeadline turns it into an instant.
 */
#include "host/setup/arguments.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/command_line.h"
#include "common/local_time.h"

namespace qv {

Result<int64_t> parseDuration(std::string_view text) {
  constexpr std::pair<char, int64_t> kUnits[] = {{'d', 86'400'000}, {'h', 3'600'000}, {'m', 60'000}, {'s', 1000}};
  const Error unreadable(strf("无法识别的时长：%s（例如 25m、2h、1d、90s、1h30m）", std::string(text).c_str()));
  if (text.empty()) return std::unexpected(unreadable);
  int64_t total = 0;
  // Moves forward only, so a repeated or larger unit finds no match: in "30m1h" the search for h
  // starts at s and runs off the table.
  size_t unit = 0;  // the next unit allowed, from days down
  size_t i = 0;
  while (i < text.size()) {
    int64_t n = 0;
    const size_t digits = i;
    // The clamp keeps a long run of digits from overflowing, and the clamped number is still too
    // large in every unit.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      n = std::min<int64_t>(n * 10 + (text[i] - '0'), kMaxCommandMs);
    // Refuses a unit without a number ("h") and a number without a unit ("25").
    if (i == digits || i == text.size()) return std::unexpected(unreadable);
    while (unit < std::size(kUnits) && kUnits[unit].first != text[i]) ++unit;
    if (unit == std::size(kUnits)) return std::unexpected(unreadable);
    // Capped just past the longest length, so nothing here can overflow.
    const int64_t unitMs = kUnits[unit].second;
    // For "10000d" the product is 864,000,000,000, cut to kMaxCommandMs + 1, which the range check
    // below still refuses; exactly 9999d passes.
    total = std::min(total + std::min(n, kMaxCommandMs / unitMs + 1) * unitMs, kMaxCommandMs + 1);
    ++unit;
    ++i;
  }
  // Reached by well-formed text that adds up to nothing, such as "0h0m".
  if (total <= 0) return fail(strf("时长必须大于零：%s", std::string(text).c_str()));
  if (total > kMaxCommandMs) return fail(strf("时长超出范围：%s（最长 %lld 天）", std::string(text).c_str(),
                                       static_cast<long long>(kMaxCommandDays)));
  return total;
}

Result<int64_t> parseLocalDeadline(std::string_view text) {
  constexpr size_t kWithoutSeconds = std::string_view("YYYY-MM-DD HH:MM").size();
  // Only the length decides whether seconds are added; text of another length goes to
  // parseDateTime unchanged.
  const std::string full = text.size() == kWithoutSeconds ? std::string(text) + ":00" : std::string(text);
  const std::optional<LocalTime> t = parseDateTime(full);
  if (!t)
    return fail(strf("无法识别的截止时间：%s（应为 YYYY-MM-DD HH:MM 或 YYYY-MM-DD HH:MM:SS）", std::string(text).c_str()));
  return fromLocal(*t);
}

int64_t commandDeadline(const CountdownCommand& c, int64_t nowMs) {
  if (c.kind != CommandKind::For) return c.deadline;
  // The core counts to whole seconds: a deadline between two is taken at the later one.
  constexpr int64_t kSecondMs = 1000;
  const int64_t end = nowMs + c.lengthMs;
  // An end 250 ms past a second gains 750; the outer remainder turns 1000 into 0, so an end
  // already on a second stays.
  return end + (kSecondMs - end % kSecondMs) % kSecondMs;
}

Result<HostRequest> parseHostArguments(std::string_view tail, int64_t nowMs) {
  const std::vector<std::string> args = splitCommandLine(tail);
  if (args.empty()) return HostRequest{};
  const std::string& first = args.front();
  HostRequest request;
  // How many arguments the option has consumed; value() raises it to 2, and whatever lies beyond
  // is refused at the end.
  size_t used = 1;
  const auto value = [&]() -> Result<std::string> {
    if (args.size() < 2) return fail(strf("%s 后面缺少值", first.c_str()));
    used = 2;
    return args[1];
  };
  const auto command = [&](CountdownCommand c) {
    request.action = HostAction::Command;
    request.command = c;
  };
  if (first == "--uninstall") {
    request.action = HostAction::Uninstall;
  } else if (first == "--help" || first == "-h" || first == "/?") {
    request.action = HostAction::Help;
  } else if (first == "--for") {
    const Result<std::string> text = value();
    if (!text) return std::unexpected(text.error());
    const Result<int64_t> length = parseDuration(*text);
    if (!length) return std::unexpected(length.error());
    command({.kind = CommandKind::For, .lengthMs = *length});
  } else if (first == "--until") {
    const Result<std::string> text = value();
    if (!text) return std::unexpected(text.error());
    const Result<int64_t> deadline = parseLocalDeadline(*text);
    if (!deadline) return std::unexpected(deadline.error());
    // A deadline equal to nowMs counts as past, so the difference below is positive.
    if (*deadline <= nowMs) return fail(strf("截止时间已经过去：%s", text->c_str()));
    if (*deadline - nowMs > kMaxCommandMs)
      return fail(strf("截止时间太远：%s（最多 %lld 天之后）", text->c_str(), static_cast<long long>(kMaxCommandDays)));
    command({.kind = CommandKind::Until, .deadline = *deadline});
  } else if (first == "--pause") {
    command({.kind = CommandKind::Pause});
  } else if (first == "--resume") {
    command({.kind = CommandKind::Resume});
  } else if (first == "--reset") {
    command({.kind = CommandKind::Reset});
  } else if (first == "--compact") {
    command({.kind = CommandKind::Compact});
  } else {
    return fail(strf("未知参数：%s", first.c_str()));
  }
  // Checked for every option, so "--uninstall now" is an error and removes nothing.
  if (args.size() > used) return fail(strf("多余的参数：%s", args[used].c_str()));
  return request;
}

std::string usageText() {
  return "用法：Quorvell.exe [--uninstall | --help | 倒计时命令]\n"
         "\n"
         "不带参数：安装（首次启动时）并启动倒计时。\n"
         "--uninstall：卸载。关闭正在运行的倒计时，删除指向已安装核心的开机自启动项，"
         "删除 %LOCALAPPDATA%\\Quorvell 中的核心、设置和日志及该文件夹；"
         "倒计时数据 %APPDATA%\\QuorvellFinal\\countdown.json 保留。\n"
         "--help：显示本说明。\n"
         "\n"
         "倒计时命令（交给正在运行的 Quorvell，没有时先启动它）：\n"
         "--for 时长：从现在起计时，例如 25m、2h、1d、90s、1h30m。\n"
         "--until \"YYYY-MM-DD HH:MM[:SS]\"：计时到这个本地时间。\n"
         "--pause、--resume、--reset：暂停、继续、重置。\n"
         "--compact：显示紧凑窗口。";
}

}  // namespace qv
