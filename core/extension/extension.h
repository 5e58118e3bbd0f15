// The core's side of the extension block: its constant contents and the requests it raises for
// the host.
#pragma once

#include <cstddef>
#include <string_view>

#include "contract/memory.h"
#include "core/model/shared.h"

namespace qv {

namespace detail {
// Copies a constant text into its slot; a text longer than the slot stops compilation,
// because the block is built during constant initialisation.
template <size_t N>
constexpr void putText(char (&slot)[N], std::string_view text) {
  if (text.size() > N) throw "text longer than its slot";
  for (size_t i = 0; i < text.size(); ++i) slot[i] = text[i];
}
}  // namespace detail

inline constexpr std::string_view kDayTitleFormat = "请选择倒计时时长  %d天倒计时";
inline constexpr std::string_view kHourTitleFormat = "请选择倒计时时长  %d小时倒计时";

// `label` is the build's version label; it is the only part that differs between builds.
constexpr ExtensionBlock initialExtensionBlock(std::string_view label) {
  using detail::putText;
  ExtensionBlock b{};
  putText(b.compactId, "compact");
  putText(b.versionLabel, label);
  putText(b.datePlannerId, "date_planner");
  putText(b.datePlannerLabel, "选择日期与结束时间");
  putText(b.glyphFace, "Segoe Fluent Icons");
  putText(b.glyphCompact, "\uE8C8");
  putText(b.glyphThemeDot, "\uE91F");
  putText(b.glyphKnob, "\uEA3B");
  putText(b.glyphFullscreenDot, "\uECCC");
  putText(b.versionLabelSpare, label);
  putText(b.dayTitleFormat, kDayTitleFormat);
  putText(b.dayTitleZero, "请选择倒计时时长  0天倒计时");
  putText(b.hourTitleFormat, kHourTitleFormat);
  putText(b.hourTitleZero, "请选择倒计时时长  0小时倒计时");
  putText(b.dayTitleFormat2, kDayTitleFormat);
  putText(b.hourTitleFormat2, kHourTitleFormat);
  return b;
}

// A text of the block: the slot up to its first zero byte, or the whole slot when full.
template <size_t N>
std::string_view blockText(const char (&slot)[N]) {
  size_t n = 0;
  while (n < N && slot[n] != 0) ++n;
  return std::string_view(slot, n);
}

// Requests are levels: raising a raised flag keeps it raised. Only the host clears them.
inline void raiseCompactRequest() { qvCoreShared.ext.compactRequest = 1; }
inline void raiseDatePlannerRequest() { qvCoreShared.ext.datePlannerRequest = 1; }
// A snooze for the host to start as it starts a countdown command: the request holds its minutes.
inline void raiseSnoozeRequest(uint8_t minutes) { qvCoreShared.ext.snoozeRequest = minutes; }

}  // namespace qv
