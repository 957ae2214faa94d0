// Script values: a type tag and an 8-bit text. Numbers live as their decimal
// text and are converted on use; short texts are held inside the value so the
// common arithmetic path takes nothing from the pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wmlscript/vm/pool.h"

namespace wsc {

enum ValueTag : uint8_t {
  kTagEmpty = 0,
  kTagBool = 1,
  kTagInt = 2,
  kTagFloat = 3,
  kTagString = 4,
  kTagInvalid = 5,
  kTagNone = 6,
};

struct ScriptValue {
  static constexpr uint32_t kInline = 23;
  // The longest text a value holds; a longer one is refused like memory that is not there.
  static constexpr size_t kMaxLength = 0x7FFFFFFF;
  uint8_t tag = kTagNone;
  uint32_t len = 0;
  char* heap = nullptr;  // pool string when len > kInline
  char small[kInline + 1] = {};
};

// The value's text, or nullptr for the empty text.
inline const char* ValueText(const ScriptValue& v) {
  return v.len == 0 ? nullptr : (v.heap ? v.heap : v.small);
}
inline bool ValueTextIs(const ScriptValue& v, const char* s, size_t n) {
  if (v.len != n) return false;
  const char* t = ValueText(v);
  for (size_t i = 0; i < n; ++i)
    if (t[i] != s[i]) return false;
  return true;
}

int ValueSet(Pool& pool, ScriptValue& v, uint8_t tag, const char* text, size_t len);
int ValueSetText(Pool& pool, ScriptValue& v, uint8_t tag, const char* text);  // NUL-terminated or null
int ValueCopy(Pool& pool, ScriptValue& dst, const ScriptValue& src);
// Appends to the value's text, its tag kept; 0 (the value unchanged) when
// memory is refused or the text would pass kMaxLength.
int ValueAppend(Pool& pool, ScriptValue& v, const char* text, size_t len);
void ValueClear(Pool& pool, ScriptValue& v);
// Moves src into dst (dst's text is freed first); src becomes no value.
void ValueMove(Pool& pool, ScriptValue& dst, ScriptValue& src);

int ValueSetInt(Pool& pool, ScriptValue& v, int32_t n);
// A result rounded to a 32-bit float and written by FormatFloat; one beyond
// the float range, or not a number, is invalid.
int ValueSetFloat(Pool& pool, ScriptValue& v, double d);
// A float constant of a unit keeps every digit it has: the shortest decimal
// text that reads back as the same float (1234567, 0.0000001).
int ValueSetFloatConstant(Pool& pool, ScriptValue& v, float f);
int ValueSetBool(Pool& pool, ScriptValue& v, bool b);
int ValueSetInvalid(Pool& pool, ScriptValue& v);

// Typing of a bare text (call arguments).
int ValueFromBareText(Pool& pool, ScriptValue& v, const char* text);

// Conversions; false when the value does not convert. A text converts to a
// float when it starts (after white space) with a decimal number in range:
// 12abc gives 12; "nan", "inf" and hexadecimal texts give none.
bool ToFloat(const ScriptValue& v, float& out);
bool ToInt(const ScriptValue& v, int32_t& out);
// The exact integer a value stands for in arithmetic: an integer, a boolean
// (1 or 0), or a string written as a decimal integer within 32 bits (white
// space around it allowed). Floats and other texts have none.
bool ToExactInt(const ScriptValue& v, int32_t& out);

// A number in arithmetic: exact while it is an integer, else a 32-bit float.
struct Number {
  bool exact = false;
  int32_t i = 0;
  float f = 0.0f;
  float AsFloat() const { return exact ? static_cast<float>(i) : f; }
  double AsDouble() const { return exact ? static_cast<double>(i) : static_cast<double>(f); }
};
// ToExactInt, else ToFloat; false when the value is no number.
bool ToNumber(const ScriptValue& v, Number& out);
int ValueSetNumber(Pool& pool, ScriptValue& v, const Number& n);
// 1 true, 0 false, -1 invalid.
int ToBool(const ScriptValue& v);

// Writes a finite float the way results are written: "%f" of the value, then
// the zeros that end its fraction and a point left last dropped (3 for 3.0,
// 1.64 for 3.14 - 1.5, 0 for 0.0000001). Returns the length.
size_t FormatFloat(float f, char* buf, size_t size);
constexpr size_t kFloatTextSize = 64;
size_t FormatInt(int32_t n, char* buf);

// Number-text routines.
bool IsDecimalText(const char* s);
bool IsOctalText(const char* s);
bool IsHexText(const char* s);
bool IsFloatText(const char* s);
// Optionally signed decimal with 32-bit overflow check, over [s, s+len).
bool ReadDecimal(const char* s, size_t len, int32_t& out);
// Decimal text of an octal or hexadecimal digit text; false when it does not fit.
bool OctalToDecimalText(const char* s, char* out, size_t size);
bool HexToDecimalText(const char* s, char* out, size_t size);
size_t UintToDecimalText(uint32_t n, size_t minWidth, char* out, size_t size);

}  // namespace wsc
