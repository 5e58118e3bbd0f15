#include "core/model/precise.h"

#include "common/clock.h"
#include "common/local_time.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/store.h"
#include "core/model/text_store.h"

namespace qv {

Result<int64_t> parsePreciseDraft() {
  auto date = parseDate(dateDraft.view());
  if (!date) return fail(strf("invalid date %s", std::string(dateDraft.view()).c_str()));
  if (hhDraft < 0 || hhDraft > kLastHour || mmDraft < 0 || mmDraft > kLastMinute || ssDraft < 0 ||
      ssDraft > kLastSecond) {
    return fail("invalid");
  }
  date->hour = int(hhDraft);
  date->minute = int(mmDraft);
  date->second = int(ssDraft);
  const auto ms = fromLocal(*date);
  if (!ms) return fail(strf("no local time %s", formatDateTime(*date).c_str()));
  return *ms;
}

void applyPrecise() {
  if (st.Started) return;
  const auto target = parsePreciseDraft();
  if (!target) return;
  const int64_t t = nowMs();
  if (*target <= t) return;
  st.Mode = modeText(kModePrecise);
  st.PreciseTarget = *target;
  st.Days = st.Hours = 0;
  st.PreviewRemaining = st.TotalMs = *target - t;
  saveState();
  seam().repaint();
}

void clearPrecise() {
  if (st.Started) return;
  hhDraft = mmDraft = ssDraft = 0;
  if (trimSpace(dateDraft.view()).empty()) setDateDraft(formatDate(toLocal(nowMs())));
  if (textIs(st.Mode, kModePrecise)) {
    st.Mode = modeText(kModeNone);
    st.TotalMs = st.PreciseTarget = st.PreviewRemaining = 0;
    st.EndAt = st.StartAt = st.PausedRemaining = 0;
  }
  saveState();
  seam().repaint();
}

void setPreciseDrafts(int64_t unixMs) {
  const LocalTime t = toLocal(unixMs);
  setDateDraft(formatDate(t));
  hhDraft = t.hour;
  mmDraft = t.minute;
  ssDraft = t.second;
}

void quickPrecise(int64_t d) {
  setPreciseDrafts(satAdd(nowMs(), d));
  if (d != 0) applyPrecise();
  seam().repaint();
}

void quickTomorrow() { quickPrecise(0); }

}  // namespace qv
