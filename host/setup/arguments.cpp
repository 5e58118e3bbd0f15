#include "host/setup/arguments.h"

namespace qv {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
      if (line[i] == '\\') {
        size_t n = 1;
        while (i + n < line.size() && line[i + n] == '\\') ++n;
        if (i + n == line.size() || line[i + n] != '"') {
          arg.append(n, '\\');
          i += n - 1;
          continue;
        }
        arg.append(n / 2, '\\');
        i += n;  // at the quote
        if (n % 2 == 1) {
          arg.push_back('"');
          continue;
        }
      }
      if (line[i] != '"') {
        arg.push_back(line[i]);
      } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        arg.push_back('"');
        ++i;
      } else {
        quoted = !quoted;
      }
    }
    args.push_back(std::move(arg));
  }
}

Result<HostAction> parseHostArguments(std::string_view tail) {
  const std::vector<std::string> args = splitCommandLine(tail);
  if (args.empty()) return HostAction::Start;
  const std::string& first = args.front();
  HostAction action;
  if (first == "--uninstall") {
    action = HostAction::Uninstall;
  } else if (first == "--help" || first == "-h" || first == "/?") {
    action = HostAction::Help;
  } else {
    return fail(strf("未知参数：%s", first.c_str()));
  }
  if (args.size() > 1) return fail(strf("多余的参数：%s", args[1].c_str()));
  return action;
}

std::string usageText() {
  return "用法：Quorvell.exe [--uninstall | --help]\n"
         "\n"
         "不带参数：安装（首次启动时）并启动倒计时。\n"
         "--uninstall：卸载。关闭正在运行的倒计时，删除指向已安装核心的开机自启动项，"
         "删除 %LOCALAPPDATA%\\Quorvell 中的核心、设置和日志及该文件夹；"
         "倒计时数据 %APPDATA%\\QuorvellFinal\\countdown.json 保留。\n"
         "--help：显示本说明。";
}

}  // namespace qv
