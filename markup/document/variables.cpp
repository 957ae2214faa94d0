#include "markup/document/variables.h"

#include "base/text/text_conversion.h"
#include "base/url/unreserved.h"

const std::string& VariableValue::GetNarrow() {
  m_narrow = WideToNarrow(m_value, 0);
  return m_narrow;
}

VariableValue* VariableContext::Find(WideStringView name) {
  auto it = m_values.find(name);
  return it == m_values.end() ? nullptr : &it->second;
}

const VariableValue* VariableContext::Find(WideStringView name) const {
  auto it = m_values.find(name);
  return it == m_values.end() ? nullptr : &it->second;
}

VariableValue& VariableContext::Get(WideStringView name, bool reset) {
  auto it = m_values.find(name);
  if (it == m_values.end()) {
    it = m_values.emplace(WideString(name), VariableValue()).first;
    m_length += name.size();
  } else if (reset) {
    m_length -= it->second.Value().size();
    it->second.Assign(WideStringView());
  }
  return it->second;
}

bool VariableContext::Set(WideStringView name, WideStringView value) {
  if (name.size() > kMaxValueLength || value.size() > kMaxValueLength) return false;
  const VariableValue* old = Find(name);
  const std::size_t kept = m_length - (old != nullptr ? name.size() + old->Value().size() : 0);
  if (kept + name.size() + value.size() > kMaxTotalLength) return false;
  VariableValue& stored = Get(name, true);
  stored.Assign(value);
  m_length += value.size();
  return true;
}

bool VariableContext::Hold(WideStringView name, WideStringView value) {
  if (Set(name, value)) return true;
  if (Set(name, WideStringView())) Find(name)->m_overlong = true;
  return false;
}

namespace {

using platform::IsAlnum16;
using platform::IsAlpha16;
using platform::ToUtf8;

bool IsNameChar(char16_t c) { return c == u'_' || IsAlnum16(c); }

std::size_t NameEnd(WideStringView text, std::size_t from) {
  while (from < text.size() && IsNameChar(text[from])) ++from;
  return from;
}

const VariableValue* Lookup(WideStringView name, const VariableContext* local, const VariableContext& document) {
  if (local) {
    if (const VariableValue* value = local->Find(name)) return value;
  }
  return document.Find(name);
}


void AppendPercent(WideString& out, unsigned byte) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out.push_back(u'%');
  out.push_back(kHex[(byte >> 4) & 0xF]);
  out.push_back(kHex[byte & 0xF]);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

WideString SubstituteVariables(WideStringView text, const VariableContext* local, const VariableContext& document,
                               SubstitutionRoom* room) {
  SubstitutionRoom own;
  SubstitutionRoom& left = room != nullptr ? *room : own;
  WideString result;
  result.reserve(text.size());
  // The first ')' at or after a "$(name" serves every later reference before
  // it, so an unclosed "$(" repeated over the text costs one search in all.
  std::size_t close = 0;
  std::size_t done = 0;  // text before this position is in the result
  std::size_t pos = 0;
  while ((pos = text.find(u'$', pos)) != WideStringView::npos && pos + 1 < text.size()) {
    const char16_t next = text[pos + 1];
    if (next == u'$') {
      result.append(text.substr(done, pos + 1 - done));
      done = pos = pos + 2;
      continue;
    }
    std::size_t end;
    const VariableValue* found = nullptr;
    int conversion = kConvertNone;
    if (next == u'(') {
      const std::size_t nameStart = pos + 2;
      const std::size_t nameEnd = NameEnd(text, nameStart);
      if (nameEnd == nameStart) {
        pos = nameStart;
        continue;
      }
      if (nameEnd + 1 < text.size() && text[nameEnd] == u':') {
        const char16_t c = text[nameEnd + 1];
        if (c == u'e' || c == u'E') conversion = kConvertEscape;
        else if (c == u'u' || c == u'U') conversion = kConvertUnescape;
      }
      if (close < nameEnd) close = text.find(u')', nameEnd);
      if (close == WideStringView::npos) {
        pos = nameEnd;  // not a reference: the text stays
        continue;
      }
      end = close + 1;
      found = Lookup(text.substr(nameStart, nameEnd - nameStart), local, document);
    } else {
      end = NameEnd(text, pos + 1);
      if (end > pos + 1) found = Lookup(text.substr(pos + 1, end - pos - 1), local, document);
    }
    result.append(text.substr(done, pos - done));
    if (found) {
      const std::optional<WideString> value =
          found->IsOverlong() ? std::nullopt : ConvertVariableValue(found->Value(), conversion);
      if (value && value->size() <= left.characters) {
        result.append(*value);
        left.characters -= value->size();
      } else {
        left.cut = true;
      }
    }
    done = pos = end;
  }
  result.append(text.substr(done));
  return result;
}

std::optional<WideString> ConvertVariableValue(WideStringView value, int conversion) {
  if (conversion == kConvertEscape) return EscapeUrl(value);
  if (conversion == kConvertUnescape) return UnescapeUrl(value);
  return WideString(value);
}

std::optional<WideString> EscapeUrl(WideStringView text) {
  if (text.size() > (kMaxConvertedLength - 1) / 3) return std::nullopt;
  WideString out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsUrlUnreserved(c)) {
      out.push_back(c);
    } else if (c <= 0xFF) {
      AppendPercent(out, c);
    } else {
      std::size_t units = 1;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
      }
      for (unsigned char byte : ToUtf8(text.substr(i, units))) AppendPercent(out, byte);
      i += units - 1;
    }
    if (out.size() >= kMaxConvertedLength) return std::nullopt;
  }
  return out;
}

std::optional<WideString> UnescapeUrl(WideStringView text) {
  if (text.size() >= kMaxConvertedLength) return std::nullopt;
  WideString out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char16_t>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool IsValidVariableName(WideStringView name) {
  if (name.empty()) return false;
  if (name[0] != u'_' && !platform::IsAlpha16(name[0])) return false;
  for (char16_t c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}
