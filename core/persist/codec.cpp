#include "core/persist/codec.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "common/utf.h"
#include "core/model/text_store.h"

namespace qv {
namespace {

using Member = std::variant<TextRef State::*, int64_t State::*, bool State::*, uint32_t State::*>;
struct Field {
  std::string_view key;
  Member member;
};

// Record order, which is also the file's key order.
constexpr std::array<Field, 27> kFields{{
    {"mode", &State::Mode},
    {"days", &State::Days},
    {"hours", &State::Hours},
    {"total_ms", &State::TotalMs},
    {"precise_target", &State::PreciseTarget},
    {"preview_remaining", &State::PreviewRemaining},
    {"started", &State::Started},
    {"running", &State::Running},
    {"end_at", &State::EndAt},
    {"start_at", &State::StartAt},
    {"paused_remaining", &State::PausedRemaining},
    {"reminder", &State::Reminder},
    {"auto_start", &State::AutoStart},
    {"reminder_sent", &State::ReminderSent},
    {"theme", &State::Theme},
    {"top_most", &State::TopMost},
    {"minimize_to_tray", &State::MinimizeToTray},
    {"close_to_tray", &State::CloseToTray},
    {"show_clock", &State::ShowClock},
    {"keep_awake", &State::KeepAwake},
    {"custom_accent", &State::CustomAccent},
    {"custom_hint", &State::CustomHint},
    {"settings_version", &State::SettingsVersion},
    {"version_override", &State::VersionOverride},
    {"version_locked", &State::VersionLocked},
    {"auto_theme", &State::AutoTheme},
    {"auto_dark_theme", &State::AutoDarkTheme},
}};

// ---- Writing ----

void appendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    bool valid = false;
    const char32_t c = decodeUtf8(text, pos, &valid);
    if (!valid) {
      out += "\\ufffd";
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      case 0x2028: out += "\\u2028"; break;
      case 0x2029: out += "\\u2029"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out.append(text, start, pos - start);
        }
    }
  }
  out += '"';
}

// ---- Reading ----

enum class Kind { Null, False, True, Number, String, Object, Array };

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool atEnd() {
    skipSpace();
    return i_ == s_.size();
  }
  bool consume(char c) {
    skipSpace();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  // The kind of the next value, without consuming it; nothing when no value can start here.
  std::optional<Kind> peek() {
    skipSpace();
    if (i_ >= s_.size()) return std::nullopt;
    switch (s_[i_]) {
      case 'n': return Kind::Null;
      case 'f': return Kind::False;
      case 't': return Kind::True;
      case '"': return Kind::String;
      case '{': return Kind::Object;
      case '[': return Kind::Array;
      default: return s_[i_] == '-' || (s_[i_] >= '0' && s_[i_] <= '9') ? std::optional(Kind::Number) : std::nullopt;
    }
  }
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  // A JSON string; invalid UTF-8 and unpaired surrogates become U+FFFD.
  bool string(std::string* out) {
    if (!consume('"')) return false;
    while (i_ < s_.size()) {
      const unsigned char c = s_[i_];
      if (c == '"') return ++i_, true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escape(out)) return false;
        continue;
      }
      const char32_t cp = decodeUtf8(s_, i_);
      if (out) appendUtf8(*out, cp);
    }
    return false;
  }

  // A JSON number; `integral` tells whether it had neither fraction nor exponent.
  bool number(std::string_view& text, bool& integral) {
    skipSpace();
    const size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || !isDigit(s_[i_])) return false;
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    }
    integral = true;
    if (i_ < s_.size() && s_[i_] == '.') {
      integral = false;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      integral = false;
      if (i_ + 1 < s_.size() && (s_[i_ + 1] == '+' || s_[i_ + 1] == '-')) ++i_;
      if (!digits()) return false;
    }
    text = s_.substr(start, i_ - start);
    return true;
  }

  // Any value, read and dropped. Nesting is tracked on the heap, so depth costs no stack.
  bool skipValue() {
    std::vector<char> open;  // the closing brackets still owed
    do {
      const auto kind = peek();
      if (!kind) return false;
      if (*kind == Kind::Object || *kind == Kind::Array) {
        ++i_;
        const char close = *kind == Kind::Object ? '}' : ']';
        if (consume(close)) {
          if (!afterValue(open)) return false;
          continue;
        }
        open.push_back(close);
        if (close == '}' && !(string(nullptr) && consume(':'))) return false;
        continue;
      }
      if (!scalar(*kind) || !afterValue(open)) return false;
    } while (!open.empty());
    return true;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  bool digits() {
    ++i_;
    if (i_ >= s_.size() || !isDigit(s_[i_])) return false;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    return true;
  }

  bool scalar(Kind kind) {
    std::string_view text;
    bool integral;
    switch (kind) {
      case Kind::Null: return literal("null");
      case Kind::False: return literal("false");
      case Kind::True: return literal("true");
      case Kind::String: return string(nullptr);
      case Kind::Number: return number(text, integral);
      default: return false;
    }
  }

  // After a value inside containers: a separator and the next key, or closing brackets.
  bool afterValue(std::vector<char>& open) {
    while (!open.empty()) {
      if (consume(',')) return open.back() == '}' ? string(nullptr) && consume(':') : true;
      if (!consume(open.back())) return false;
      open.pop_back();
    }
    return true;
  }

  std::optional<char32_t> hex4() {
    if (i_ + 4 > s_.size()) return std::nullopt;
    char32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_ + k];
      v <<= 4;
      if (isDigit(c)) v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else return std::nullopt;
    }
    i_ += 4;
    return v;
  }

  bool escape(std::string* out) {
    ++i_;  // the backslash
    if (i_ >= s_.size()) return false;
    const char e = s_[i_++];
    char32_t cp;
    switch (e) {
      case '"': cp = '"'; break;
      case '\\': cp = '\\'; break;
      case '/': cp = '/'; break;
      case 'b': cp = '\b'; break;
      case 'f': cp = '\f'; break;
      case 'n': cp = '\n'; break;
      case 'r': cp = '\r'; break;
      case 't': cp = '\t'; break;
      case 'u': {
        const auto v = hex4();
        if (!v) return false;
        cp = *v;
        if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
          const size_t save = i_;
          i_ += 2;
          const auto low = hex4();
          if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
          } else {
            i_ = save;  // that escape is read on its own
          }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        break;
      }
      default:
        return false;
    }
    if (out) appendUtf8(*out, cp);
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// An integer literal (no fraction, no exponent) within [lo, hi]; "-0" is 0.
template <class T>
std::optional<T> integerIn(std::string_view text, T lo, T hi) {
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const unsigned __int128 limit = negative ? -static_cast<__int128>(lo) : static_cast<unsigned __int128>(hi);
  unsigned __int128 v = 0;
  for (char c : text) {
    v = v * 10 + unsigned(c - '0');
    if (v > limit) return std::nullopt;
  }
  return negative ? static_cast<T>(-static_cast<__int128>(v)) : static_cast<T>(v);
}

// Letter case as JSON keys are matched: ASCII, plus the two non-ASCII letters that fold to k and s.
char32_t foldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c == 0x212A) return 'k';
  if (c == 0x17F) return 's';
  return c;
}

bool equalFold(std::string_view key, std::string_view field) {
  size_t pos = 0, k = 0;
  while (pos < key.size()) {
    if (k >= field.size() || foldCase(decodeUtf8(key, pos)) != char32_t(field[k])) return false;
    ++k;
  }
  return k == field.size();
}

// The field a key names and how closely: 2 exact, 1 case-insensitive.
std::pair<int, int> match(std::string_view key) {
  for (size_t f = 0; f < kFields.size(); ++f) {
    if (key == kFields[f].key) return {int(f), 2};
  }
  for (size_t f = 0; f < kFields.size(); ++f) {
    if (equalFold(key, kFields[f].key)) return {int(f), 1};
  }
  return {-1, 0};
}

Error unreadable(const char* why) { return Error(strf("countdown.json unreadable: %s", why)); }

}  // namespace

std::string encodeState(const State& s) {
  std::string out = "{\n";
  for (size_t f = 0; f < kFields.size(); ++f) {
    out += "  \"";
    out += kFields[f].key;
    out += "\": ";
    std::visit(
        [&](auto member) {
          const auto& v = s.*member;
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, TextRef>) appendString(out, textView(v));
          else if constexpr (std::is_same_v<V, bool>) out += v ? "true" : "false";
          else out += std::to_string(v);
        },
        kFields[f].member);
    out += f + 1 < kFields.size() ? ",\n" : "\n";
  }
  out += "}";
  return out;
}

Result<DecodedState> decodeState(std::string_view json) {
  // Windows editors often save a byte-order mark before the text; the core never writes one.
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (json.starts_with(kUtf8Bom)) json.remove_prefix(kUtf8Bom.size());
  DecodedState d;
  std::memset(static_cast<void*>(&d.st), 0, sizeof d.st);  // a zero record, not the defaults
  Reader r(json);
  if (r.peek() == Kind::Null) {
    if (!r.literal("null") || !r.atEnd()) return std::unexpected(unreadable("malformed top level"));
    return d;
  }
  if (!r.consume('{')) return std::unexpected(unreadable("not an object"));
  std::array<int, kFields.size()> rank{};  // how closely the value in effect matched its key
  if (!r.consume('}')) {
    do {
      std::string key;
      if (!r.string(&key) || !r.consume(':')) return std::unexpected(unreadable("malformed member"));
      const auto [f, closeness] = match(key);
      const auto kind = r.peek();
      if (f < 0 || kind == Kind::Null) {
        if (!r.skipValue()) return std::unexpected(unreadable("malformed value"));
        continue;
      }
      const bool wins = closeness >= rank[f];
      if (wins) rank[f] = closeness;
      bool ok = true;
      std::visit(
          [&](auto member) {
            using V = std::decay_t<decltype(d.st.*member)>;
            if constexpr (std::is_same_v<V, TextRef>) {
              std::string text;
              ok = kind == Kind::String && r.string(&text);
              if (ok && wins) (member == &State::Mode ? d.mode : d.versionOverride) = std::move(text);
            } else if constexpr (std::is_same_v<V, bool>) {
              ok = (kind == Kind::True && r.literal("true")) || (kind == Kind::False && r.literal("false"));
              if (ok && wins) d.st.*member = kind == Kind::True;
            } else {
              std::string_view text;
              bool integral = false;
              ok = kind == Kind::Number && r.number(text, integral) && integral;
              const auto v = ok ? integerIn<V>(text, std::numeric_limits<V>::min(), std::numeric_limits<V>::max())
                                : std::nullopt;
              ok = v.has_value();
              if (ok && wins) d.st.*member = *v;
            }
          },
          kFields[f].member);
      if (!ok) return std::unexpected(unreadable(strf("bad value for \"%s\"", key.c_str()).c_str()));
    } while (r.consume(','));
    if (!r.consume('}')) return std::unexpected(unreadable("malformed object"));
  }
  if (!r.atEnd()) return std::unexpected(unreadable("text after the object"));
  return d;
}

}  // namespace qv
