// WML variables: the store of one browser context, the substitution of
// $name, $(name) and $(name:conversion) references, and URL escaping.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/sys/wide_string.h"

class VariableValue {
 public:
  VariableValue() = default;
  explicit VariableValue(WideString value) : m_value(std::move(value)) {}

  const WideString& Value() const { return m_value; }
  void Assign(WideStringView value) { m_value.assign(value); }
  // The value in the system default code page, kept until the next call.
  const std::string& GetNarrow();

 private:
  WideString m_value;
  std::string m_narrow;
};

class VariableContext {
 public:
  VariableValue* Find(WideStringView name);
  const VariableValue* Find(WideStringView name) const;
  // The existing value (unless `reset`), else a new empty one.
  VariableValue& Get(WideStringView name, bool reset);
  void Set(WideStringView name, WideStringView value);
  void Clear() { m_values.clear(); }
  std::size_t Size() const { return m_values.size(); }

 private:
  std::map<WideString, VariableValue, std::less<>> m_values;
};

enum VariableConversion : int { kConvertNone = 0, kConvertEscape = 1, kConvertUnescape = 2 };

// The text with every variable reference replaced; `local` (may be null) is
// searched before `document`.
WideString SubstituteVariables(WideStringView text, const VariableContext* local, const VariableContext& document);
// Escape or unescape by the conversion number; nothing when the conversion
// gives no result.
std::optional<WideString> ConvertVariableValue(WideStringView value, int conversion);

// The longest result of either conversion.
inline constexpr std::size_t kMaxConvertedLength = 1048576;
// ASCII letters, digits and -_.!~*'() stay; every other character becomes
// %xx (lower-case hex); characters above 0xFF become the %xx of each of
// their UTF-8 bytes. Nothing when the result would exceed the limit.
std::optional<WideString> EscapeUrl(WideStringView text);
// %xx (either case) becomes the character of that code; anything else stays.
std::optional<WideString> UnescapeUrl(WideStringView text);
bool IsValidVariableName(WideStringView name);
