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
  // The value in the system default code page, kept until the next call.
  const std::string& GetNarrow();
  // Whether the variable stands for a control's text that was longer than
  // its context could hold: the value is empty but is not what the control
  // shows, so no substitution may insert it.
  bool IsOverlong() const { return m_overlong; }

 private:
  // Only its context assigns a value, which counts what it holds.
  friend class VariableContext;
  void Assign(WideStringView value) {
    m_value.assign(value);
    m_overlong = false;
  }

  WideString m_value;
  std::string m_narrow;
  bool m_overlong = false;
};

// The longest result of either conversion.
inline constexpr std::size_t kMaxConvertedLength = 1048576;

// A deck names its variables' values, and values made of others double
// with each assignment: without bounds a page of a few lines takes all the
// memory. A value may be as long as a conversion's result, far more than
// any deck a handset takes (a few kilobytes); all of a context's names and
// values together hold four such values, 8 MB, a quarter of what one
// script may hold.
class VariableContext {
 public:
  static constexpr std::size_t kMaxValueLength = kMaxConvertedLength;
  static constexpr std::size_t kMaxTotalLength = 4 * kMaxValueLength;

  VariableValue* Find(WideStringView name);
  const VariableValue* Find(WideStringView name) const;
  // The existing value (unless `reset`), else a new empty one.
  VariableValue& Get(WideStringView name, bool reset);
  // False, every variable left as it was, when the name or the value is
  // longer than a value may be or the context would pass its bound.
  bool Set(WideStringView name, WideStringView value);
  // Stores the text a control shows. A text the context cannot take leaves
  // the variable empty and overlong rather than holding an older value, which
  // would go out as if the user had left it there; false then.
  bool Hold(WideStringView name, WideStringView value);
  void Clear() {
    m_values.clear();
    m_length = 0;
  }
  std::size_t Size() const { return m_values.size(); }

 private:
  std::map<WideString, VariableValue, std::less<>> m_values;
  std::size_t m_length = 0;  // of every name and value
};

enum VariableConversion : int { kConvertNone = 0, kConvertEscape = 1, kConvertUnescape = 2 };

// What substitutions may still insert. A reference whose value does not fit
// in what is left, whose conversion gives no result or whose variable is
// overlong gives the empty value and marks the text cut.
struct SubstitutionRoom {
  std::size_t characters = VariableContext::kMaxValueLength;
  bool cut = false;
};

// The text with every variable reference replaced; `local` (may be null) is
// searched before `document`. The values inserted take from `room`; without
// one, a text takes in all as much as a value may hold.
WideString SubstituteVariables(WideStringView text, const VariableContext* local, const VariableContext& document,
                               SubstitutionRoom* room = nullptr);
// Escape or unescape by the conversion number; nothing when the conversion
// gives no result.
std::optional<WideString> ConvertVariableValue(WideStringView value, int conversion);

// ASCII letters, digits and -_.!~*'() stay; every other character becomes
// %xx (lower-case hex); characters above 0xFF become the %xx of each of
// their UTF-8 bytes. Nothing when the result would exceed the limit.
std::optional<WideString> EscapeUrl(WideStringView text);
// %xx (either case) becomes the character of that code; anything else stays.
std::optional<WideString> UnescapeUrl(WideStringView text);
bool IsValidVariableName(WideStringView name);
