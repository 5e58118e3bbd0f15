#include "core/model/titles.h"

#include "common/error.h"
#include "common/local_time.h"
#include "core/extension/extension.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"

namespace qv {
namespace {

// The block's formats hold one "%d"; the number replaces it.
std::string withNumber(std::string_view format, int64_t n) {
  const size_t at = format.find("%d");
  std::string out(format.substr(0, at));
  out += std::to_string(n);
  out += format.substr(at + 2);
  return out;
}

std::string dayTitle(int64_t days) { return withNumber(blockText(qvCoreShared.ext.dayTitleFormat), days); }
std::string hourTitle(int64_t hours) { return withNumber(blockText(qvCoreShared.ext.hourTitleFormat), hours); }
std::string deadlineTitle() { return formatDateTime(toLocal(st.PreciseTarget)) + " 倒计时"; }

}  // namespace

std::string autoTitle() {
  const std::string_view mode = textView(st.Mode);
  if (mode == kModeDay) return dayTitle(st.Days);
  if (mode == kModeHour) return hourTitle(st.Hours);
  if (mode == kModePrecise && st.PreciseTarget > 0) return deadlineTitle();
  return "请选择倒计时时长";
}

std::string displayGoalTitle() {
  if (st.Started) return autoTitle();
  const std::string_view tab = textView(uiTab);
  const std::string_view mode = textView(st.Mode);
  if (tab == kModeDay) {
    if (mode == kModeDay && st.Days > 0) return dayTitle(st.Days);
    return std::string(blockText(qvCoreShared.ext.dayTitleZero));
  }
  if (tab == kModeHour) {
    if (mode == kModeHour && st.Hours > 0) return hourTitle(st.Hours);
    return std::string(blockText(qvCoreShared.ext.hourTitleZero));
  }
  if (tab == kModePrecise) {
    if (mode == kModePrecise && st.PreciseTarget > 0) return deadlineTitle();
    return "精确时间倒计时 · 请设置截止时间";
  }
  return "请选择倒计时";
}

std::string planText() {
  const std::string_view mode = textView(st.Mode);
  if (mode == kModeHour) return strf("%lld 小时计划", static_cast<long long>(st.Hours));
  if (mode == kModePrecise) return "精确截止时间";
  if (mode == kModeDay) return strf("%lld 天计划", static_cast<long long>(st.Days));
  return "未设置";
}

}  // namespace qv
