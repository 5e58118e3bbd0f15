#include "core/model/text_store.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "common/utf.h"

namespace qv {
namespace {

// Texts are packed into blocks that are never freed or moved.
class InternStore {
 public:
  TextRef intern(std::string_view text) {
    std::lock_guard lock(mu_);
    if (auto it = index_.find(text); it != index_.end()) return TextRef::of(*it);
    const size_t need = std::max(text.size(), kModeSlotSize);
    if (need > capacity_ - used_) {
      capacity_ = std::max(need, kBlockSize);
      blocks_.push_back(std::make_unique<char[]>(capacity_));  // zeroed
      used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    used_ += need;
    const std::string_view stored(p, text.size());
    index_.insert(stored);
    return TextRef::of(stored);
  }

 private:
  static constexpr size_t kBlockSize = 4096;
  std::mutex mu_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t capacity_ = 0;  // of the newest block
  size_t used_ = 0;
  std::unordered_set<std::string_view> index_;
};

InternStore& store() {
  static InternStore* s = new InternStore;  // never destroyed: texts outlive every static
  return *s;
}

// Unicode white space (the characters with the White_Space property).
bool isSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

TextRef modeText(std::string_view word) {
  for (const auto& slot : kModeSlots) {
    if (word == slot) return TextRef{slot, int64_t(word.size())};
  }
  return internText(word);
}

TextRef internText(std::string_view text) { return store().intern(text); }

std::string_view textView(const TextRef& t) {
  if (!t.ptr || t.len <= 0) return {};
  const char* slotsBegin = &kModeSlots[0][0];
  const char* slotsEnd = slotsBegin + sizeof(kModeSlots);
  if (t.ptr >= slotsBegin && t.ptr < slotsEnd) {
    const char* slotEnd = slotsBegin + ((t.ptr - slotsBegin) / kModeSlotSize + 1) * kModeSlotSize;
    return std::string_view(t.ptr, std::min<size_t>(size_t(t.len), size_t(slotEnd - t.ptr)));
  }
  return t.view();
}

bool textIs(const TextRef& t, std::string_view word) { return textView(t) == word; }

std::string_view trimSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t next = begin;
    bool valid = false;
    if (!isSpace(decodeUtf8(text, next, &valid)) || !valid) break;
    begin = next;
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    size_t next = start;
    bool valid = false;
    const char32_t c = decodeUtf8(text, next, &valid);
    if (!valid || next != end || !isSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace qv
