#include "host/setup/removal.h"

#include <algorithm>
#include <system_error>

#include "common/files.h"
#include "host/config/addon_config.h"
#include "host/provision/paths.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string reason(const std::error_code& ec) { return ec.message(); }

void appendPaths(std::string& out, const std::vector<fs::path>& paths) {
  for (const fs::path& p : paths) out += "\n  " + utf8Of(p);
}

}  // namespace

std::vector<std::string> installedFileNames() {
  const std::string core(kCoreFileName), previous(kPreviousCoreFileName), addon(host::kAddonFile);
  return {core,
          core + std::string(kDigestSuffix),
          core + std::string(kCoreTempSuffix),
          previous,
          previous + std::string(kDigestSuffix),
          addon,
          addon + std::string(host::kAddonTempSuffix),
          std::string(host::kLegacyAddonFile),
          std::string(kErrorLogName)};
}

void removeInstalledFiles(const fs::path& folder, RemovalReport& report) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return;
  for (const std::string& name : installedFileNames()) {
    const fs::path file = folder / pathOf(name);
    // A link in the folder is removed itself, never what it points at. libstdc++ on Windows has no
    // lstat, so symlink_status follows the link there: one whose target is gone reads as missing
    // and is left in place.
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    if (fs::remove(file, ec)) {
      report.removed.push_back(file);
    } else {
      report.failed.push_back({utf8Of(file), reason(ec)});
    }
  }
  std::vector<fs::path> left;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) left.push_back(it->path());
  if (ec) {
    report.failed.push_back({utf8Of(folder), reason(ec)});
    return;
  }
  if (!left.empty()) {
    // What could not be deleted is reported already; anything else is not the host's to delete,
    // and the folder stays with it.
    std::sort(left.begin(), left.end());
    for (const fs::path& p : left) {
      const bool failed = std::any_of(report.failed.begin(), report.failed.end(),
                                      [&](const RemovalFailure& f) { return f.what == utf8Of(p); });
      if (!failed) report.kept.push_back(p);
    }
    return;
  }
  if (fs::remove(folder, ec)) {
    report.removed.push_back(folder);
  } else {
    report.failed.push_back({utf8Of(folder), reason(ec)});
  }
}

std::string removalMessage(const RemovalReport& report) {
  std::string out = report.ok() ? "Quorvell 已卸载。\n" : "Quorvell 未能完全卸载。\n";
  for (const RemovalFailure& f : report.failed) out += "\n无法删除：" + f.what + "\n  原因：" + f.why;
  if (!report.failed.empty()) out += "\n";
  if (report.coresClosed > 0) out += "\n已关闭正在运行的倒计时。";
  if (report.autostartRemoved) out += "\n已删除开机自启动项。";
  if (!report.removed.empty()) {
    out += "\n已删除：";
    appendPaths(out, report.removed);
  }
  if (report.removed.empty() && report.ok() && !report.autostartRemoved && report.coresClosed == 0)
    out += "\n没有找到已安装的文件。";
  if (!report.kept.empty()) {
    out += "\n文件夹中不属于 Quorvell 的文件已保留：";
    appendPaths(out, report.kept);
  }
  // Only data that is there can have been kept.
  std::error_code ec;
  if (std::filesystem::exists(report.userData, ec)) out += "\n\n倒计时数据已保留：\n  " + utf8Of(report.userData);
  return out;
}

}  // namespace qv
