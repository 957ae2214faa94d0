#include "testing/json_value.h"

#include <cstdint>

#include "platform/sys/wide_string.h"

namespace {

constexpr int kMaxDepth = 64;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : m_text(text) {}

  std::optional<JsonValue> ReadWhole() {
    JsonValue value;
    if (!ReadValue(value, 0)) return std::nullopt;
    SkipSpace();
    if (m_at != m_text.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipSpace() {
    while (m_at < m_text.size() && std::string_view(" \t\r\n").find(m_text[m_at]) != std::string_view::npos) ++m_at;
  }
  // Whether the next character after white space is `c`.
  bool Peek(char c) {
    SkipSpace();
    return m_at < m_text.size() && m_text[m_at] == c;
  }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++m_at;
    return true;
  }
  bool TakeWord(std::string_view word) {
    if (m_text.substr(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  bool ReadValue(JsonValue& value, int depth) {
    if (depth >= kMaxDepth) return false;
    SkipSpace();
    if (m_at >= m_text.size()) return false;
    const char c = m_text[m_at];
    if (c == '{' || c == '[') return ReadMembers(value, depth);
    if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      return ReadString(value.text);
    }
    for (const char* word : {"true", "false"}) {
      if (TakeWord(word)) {
        value.kind = JsonValue::Kind::kBool;
        value.text = word;
        return true;
      }
    }
    if (TakeWord("null")) return true;
    return ReadNumber(value);
  }

  // An object or an array: members are "name": value, items just values.
  bool ReadMembers(JsonValue& value, int depth) {
    const bool object = m_text[m_at++] == '{';
    value.kind = object ? JsonValue::Kind::kObject : JsonValue::Kind::kArray;
    const char close = object ? '}' : ']';
    if (Take(close)) return true;
    do {
      std::pair<std::string, JsonValue> member;
      if (object && !(Peek('"') && ReadString(member.first) && Take(':'))) return false;
      if (!ReadValue(member.second, depth + 1)) return false;
      value.members.push_back(std::move(member));
    } while (Take(','));
    return Take(close);
  }

  bool ReadNumber(JsonValue& value) {
    const std::size_t start = m_at;
    while (m_at < m_text.size() && std::string_view("+-.0123456789eE").find(m_text[m_at]) != std::string_view::npos) {
      ++m_at;
    }
    value.kind = JsonValue::Kind::kNumber;
    value.text = std::string(m_text.substr(start, m_at - start));
    return !value.text.empty();
  }

  bool ReadHex4(std::uint32_t& unit) {
    if (m_text.size() - m_at < 4) return false;
    unit = 0;
    static constexpr std::string_view kDigits = "0123456789abcdefABCDEF";
    for (int i = 0; i < 4; ++i) {
      std::size_t digit = kDigits.find(m_text[m_at++]);
      if (digit >= 16 && digit != std::string_view::npos) digit -= 6;
      if (digit == std::string_view::npos) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  bool ReadEscape(std::string& out) {
    if (m_at >= m_text.size()) return false;
    const char c = m_text[m_at++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
    if (const std::size_t at = kFrom.find(c); at != std::string_view::npos) {
      out += kTo[at];
      return true;
    }
    std::uint32_t unit = 0;
    if (c != 'u' || !ReadHex4(unit)) return false;
    WideString units(1, static_cast<char16_t>(unit));
    if (unit >= 0xD800 && unit < 0xDC00) {
      if (!TakeWord("\\u") || !ReadHex4(unit) || unit < 0xDC00 || unit >= 0xE000) return false;
      units += static_cast<char16_t>(unit);
    }
    out += platform::ToUtf8(units);
    return true;
  }

  bool ReadString(std::string& out) {
    ++m_at;  // the opening quote
    while (m_at < m_text.size()) {
      const char c = m_text[m_at++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
      } else if (!ReadEscape(out)) {
        return false;
      }
    }
    return false;
  }

  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view name) const {
  if (kind != Kind::kObject) return nullptr;
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<JsonValue> ReadJson(std::string_view text) { return JsonReader(text).ReadWhole(); }
