#include "core/ui/editor.h"

#include <algorithm>
#include <charconv>

#include "common/error.h"
#include "common/local_time.h"
#include "core/model/countdown.h"
#include "core/model/seam.h"
#include "core/model/shared.h"
#include "core/model/text_store.h"

namespace qv {

std::optional<int64_t> parseInteger(std::string_view text) {
  // from_chars takes a minus sign but not a plus sign; a plus followed by another sign is not
  // a number.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string fieldValue(std::string_view field) {
  if (field == "day") return std::to_string(dayDraft);
  if (field == "hour") return std::to_string(hourDraft);
  if (field == "date") return std::string(dateDraft.view());
  if (field == "hh") return twoDigits(hhDraft);
  if (field == "mm") return twoDigits(mmDraft);
  if (field == "ss") return twoDigits(ssDraft);
  if (field == "version") return versionDraft;
  return {};
}

void startEditor(std::string_view field, Rect box) {
  if (st.Started && field != "version") return;
  finishEditor(true);
  activeField = field;
  activeFieldRect = box;
  seam().setEditorPosition(box);
  seam().showEditor(fieldValue(field));
  seam().repaint();
}

namespace {

// True for a typed date that does not read as one; dateRefusal then says why. A blank box is no
// date typed.
bool refusedDate(std::string_view typed) {
  if (typed.empty() || parseDate(typed)) return false;
  dateRefusal = "无法识别日期“" + std::string(typed) + "”：请按 年-月-日 输入，例如 2026-12-31";
  return true;
}

void commitField(std::string_view field, std::string_view text) {
  const std::optional<int64_t> n = parseInteger(text);
  if (field == "day") {
    if (n) setDay(*n);
  } else if (field == "hour") {
    if (n) setHourLive(*n, true);
  } else if (field == "date") {
    // A blank box keeps the date; a date that does not read as one is refused, and says why.
    if (!text.empty() && !refusedDate(text)) setDateDraft(text);
  } else if (field == "hh") {
    if (n) hhDraft = std::clamp<int64_t>(*n, 0, kLastHour);
  } else if (field == "mm") {
    if (n) mmDraft = std::clamp<int64_t>(*n, 0, kLastMinute);
  } else if (field == "ss") {
    if (n) ssDraft = std::clamp<int64_t>(*n, 0, kLastSecond);
  } else if (field == "version") {
    versionDraft = text;
  }
}

}  // namespace

void finishEditor(bool commit) {
  if (activeField.empty()) return;
  const std::optional<std::string> raw = seam().getEditorText();
  if (!raw) return;
  const std::string text(trimSpace(*raw));
  const std::string field = std::move(activeField);
  // Cleared before hiding: hiding the focused control reports its lost focus, which closes
  // the editor again and must find it closed.
  activeField.clear();
  seam().hideEditor();
  if (commit) commitField(field, text);
  seam().repaint();
}

bool onEditorKey(EditorKey key) {
  if (activeField.empty()) return false;
  if (key == EditorKey::Escape) {
    // The draft that was refused is dropped, and its reason with it.
    if (activeField == "date") dateRefusal.clear();
    finishEditor(false);
    return true;
  }
  // An unreadable date stays in the box, all selected, to be put right; the reason shows.
  if (activeField == "date") {
    const std::optional<std::string> raw = seam().getEditorText();
    if (raw && refusedDate(trimSpace(*raw))) {
      seam().showEditor(*raw);
      seam().repaint();
      return true;
    }
  }
  finishEditor(true);
  return true;
}

}  // namespace qv
