#include "wmlscript/vm/script_value.h"
#include "base/text/ascii_no_case.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

namespace wsc {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of the NUL-terminated `t` of `len` bytes:
// white space, a sign, digits with an optional fraction ("1." and ".5" too),
// an optional exponent. The text is checked before strtof reads it, so that
// none of its other forms (hexadecimal, "nan", "inf") is taken.
bool ReadFloatPrefix(const char* t, size_t len, float& out) {
  size_t i = 0;
  while (i < len && IsTrimSpace(static_cast<unsigned char>(t[i]))) ++i;
  size_t start = i;
  if (i < len && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = i;
  while (i < len && IsDigit(t[i])) ++i;
  bool whole = i > digits;
  if (whole && i - digits == 1 && t[digits] == '0' && i < len && (t[i] | 0x20) == 'x') return false;
  bool fraction = i + 1 < len && t[i] == '.' && IsDigit(t[i + 1]);
  if (!whole && !fraction) return false;
  char* end = nullptr;
  float f = std::strtof(t + start, &end);
  if (end == t + start || !std::isfinite(f)) return false;
  out = f;
  return true;
}
// The usual integer text, a minus sign and up to nine digits, read without
// the overflow checks that longer texts need.
bool ReadShortInt(const char* t, size_t len, int32_t& out) {
  size_t i = t[0] == '-' ? 1 : 0;
  if (len <= i || len - i > 9) return false;
  int32_t n = 0;
  for (size_t k = i; k < len; ++k) {
    unsigned digit = static_cast<unsigned char>(t[k]) - static_cast<unsigned>('0');
    if (digit > 9) return false;
    n = n * 10 + static_cast<int32_t>(digit);
  }
  out = i ? -n : n;
  return true;
}
bool EqualsNoCase(const ScriptValue& v, std::string_view word) {
  return EqualsNoCaseAscii(std::string_view(ValueText(v), v.len), word);
}

// Room for `size` bytes in a value's block. A block that must grow takes half
// as much again, as far as the run's memory allows, so that a loop appending
// to one text copies it a bounded number of times whatever the allocator does
// when a block grows (the sanitizer's allocator copies at every growth).
int Reserve(Pool& pool, char*& block, size_t size) {
  size_t have = PoolBlockSize(pool, block);
  if (size <= have) return 1;
  size_t wanted = std::min(size + size / 2, ScriptValue::kMaxLength + 1);
  const size_t room = PoolRoom(pool);
  if (wanted - have > room) wanted = std::max(size, have + room);
  return PoolResizeArray(pool, block, wanted);
}
}  // namespace

int ValueSet(Pool& pool, ScriptValue& v, uint8_t tag, const char* text, size_t len) {
  v.tag = tag;
  if (text && len > ScriptValue::kMaxLength) {
    if (pool.budget) pool.budget->memoryExhausted = true;
    if (v.heap) PoolFreeBlock(pool, v.heap);
    v.len = 0;
    return 0;
  }
  if (!text || len == 0) {
    if (v.heap) PoolFreeBlock(pool, v.heap);
    v.len = 0;
    return 1;
  }
  if (len <= ScriptValue::kInline) {
    // The text may lie in the value's own block: it is moved before the block goes.
    std::memmove(v.small, text, len);
    v.small[len] = 0;
    if (v.heap) PoolFreeBlock(pool, v.heap);
    v.len = static_cast<uint32_t>(len);
    return 1;
  }
  if (!StrCopyN(pool, v.heap, text, len)) {
    PoolFreeBlock(pool, v.heap);
    v.len = 0;
    return 0;
  }
  v.len = static_cast<uint32_t>(len);
  return 1;
}

int ValueSetText(Pool& pool, ScriptValue& v, uint8_t tag, const char* text) {
  return ValueSet(pool, v, tag, text, StrLen(text));
}

int ValueCopy(Pool& pool, ScriptValue& dst, const ScriptValue& src) {
  if (&dst == &src) return 1;
  if (src.heap) return ValueSet(pool, dst, src.tag, src.heap, src.len);
  // A text held inside the value is copied with the value, in one fixed-size move.
  if (dst.heap) PoolFreeBlock(pool, dst.heap);
  dst = src;
  return 1;
}

int ValueAppend(Pool& pool, ScriptValue& v, const char* text, size_t len) {
  if (!text || len == 0) return 1;
  size_t total = static_cast<size_t>(v.len) + len;
  if (total > ScriptValue::kMaxLength) {
    if (pool.budget) pool.budget->memoryExhausted = true;
    return 0;
  }
  if (!v.heap && total <= ScriptValue::kInline) {
    std::memmove(v.small + v.len, text, len);
    v.small[total] = 0;
  } else if (v.heap) {
    // The text may lie inside the block that grows.
    const char* from = text;
    PStr copy = nullptr;
    if (text >= v.heap && text <= v.heap + v.len) {
      if (!StrCopyN(pool, copy, text, len)) return 0;
      from = copy;
    }
    int ok = Reserve(pool, v.heap, total + 1);
    if (ok) std::memcpy(v.heap + v.len, from, len);
    PoolFreeBlock(pool, copy);
    if (!ok) return 0;
    v.heap[total] = 0;
  } else {
    PStr grown = nullptr;
    if (!PoolResizeArray(pool, grown, total + 1)) return 0;
    std::memcpy(grown, v.small, v.len);
    std::memcpy(grown + v.len, text, len);
    v.heap = grown;
  }
  v.len = static_cast<uint32_t>(total);
  return 1;
}

void ValueClear(Pool& pool, ScriptValue& v) {
  if (v.heap) PoolFreeBlock(pool, v.heap);
  v.len = 0;
  v.tag = kTagNone;
}

void ValueMove(Pool& pool, ScriptValue& dst, ScriptValue& src) {
  if (&dst == &src) return;
  if (dst.heap) PoolFreeBlock(pool, dst.heap);
  dst = src;
  src.heap = nullptr;
  src.len = 0;
  src.tag = kTagNone;
}

namespace {

// The decimal digits of `u`, NUL-terminated; returns their count.
size_t UintToText(uint64_t u, char* buf) {
  char tmp[20];
  size_t i = 0;
  do {
    tmp[i++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  size_t len = 0;
  while (i) buf[len++] = tmp[--i];
  buf[len] = 0;
  return len;
}

// Drops the zeros that end a fraction, and a point left last.
size_t TrimFraction(char* buf, size_t len) {
  if (!std::memchr(buf, '.', len)) return len;
  while (buf[len - 1] == '0') --len;
  if (buf[len - 1] == '.') --len;
  buf[len] = 0;
  return len;
}

}  // namespace

size_t FormatInt(int32_t n, char* buf) {
  if (n >= 0) return UintToText(static_cast<uint32_t>(n), buf);
  buf[0] = '-';
  return 1 + UintToText(0u - static_cast<uint32_t>(n), buf + 1);
}

size_t FormatFloat(float f, char* buf, size_t size) {
  double d = f;
  if (!(std::fabs(d) < 1e12) || size < 24) {
    int written = std::snprintf(buf, size, "%f", d);
    if (written < 0 || static_cast<size_t>(written) >= size) {
      buf[0] = 0;
      return 0;
    }
    return TrimFraction(buf, static_cast<size_t>(written));
  }
  // A float has at most 24 significant bits, so the value times 10^6 is exact
  // in a double and rounding it to a whole number (an exact half to even) is
  // the rounding "%f" makes to six places.
  uint64_t micro = static_cast<uint64_t>(std::llrint(std::fabs(d) * 1e6));
  char* p = buf;
  if (std::signbit(d)) *p++ = '-';
  p += UintToText(micro / 1000000, p);
  uint32_t fraction = static_cast<uint32_t>(micro % 1000000);
  if (fraction) {
    *p++ = '.';
    for (uint32_t unit = 100000; fraction; unit /= 10) {
      *p++ = static_cast<char>('0' + fraction / unit);
      fraction %= unit;
    }
  }
  *p = 0;
  return static_cast<size_t>(p - buf);
}

int ValueSetInt(Pool& pool, ScriptValue& v, int32_t n) {
  static_assert(ScriptValue::kInline >= 11, "an integer's text is held inside the value");
  if (v.heap) PoolFreeBlock(pool, v.heap);
  v.tag = kTagInt;
  v.len = static_cast<uint32_t>(FormatInt(n, v.small));
  return 1;
}

int ValueSetFloat(Pool& pool, ScriptValue& v, double d) {
  if (!(std::fabs(d) <= FLT_MAX)) return ValueSetInvalid(pool, v);
  char buf[kFloatTextSize];
  size_t len = FormatFloat(static_cast<float>(d), buf, sizeof buf);
  return ValueSet(pool, v, kTagFloat, buf, len);
}

int ValueSetFloatConstant(Pool& pool, ScriptValue& v, float f) {
  if (!std::isfinite(f)) return ValueSetInvalid(pool, v);
  char buf[kFloatTextSize];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  if (r.ec != std::errc()) return ValueSetInvalid(pool, v);
  return ValueSet(pool, v, kTagFloat, buf, static_cast<size_t>(r.ptr - buf));
}

int ValueSetNumber(Pool& pool, ScriptValue& v, const Number& n) {
  return n.exact ? ValueSetInt(pool, v, n.i) : ValueSetFloat(pool, v, n.f);
}

int ValueSetBool(Pool& pool, ScriptValue& v, bool b) {
  return b ? ValueSet(pool, v, kTagBool, "true", 4) : ValueSet(pool, v, kTagBool, "false", 5);
}

int ValueSetInvalid(Pool& pool, ScriptValue& v) { return ValueSet(pool, v, kTagInvalid, nullptr, 0); }

bool IsDecimalText(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s)
    if (!IsDigit(*s)) return false;
  return true;
}

bool IsOctalText(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '7') return false;
  return true;
}

bool IsHexText(const char* s) {
  if (!s || !*s) return false;
  for (; *s; ++s)
    if (!std::isxdigit(static_cast<unsigned char>(*s))) return false;
  return true;
}

bool IsFloatText(const char* s) {
  if (!s) return false;
  auto integer = [](const char*& p, bool signOk) {
    if (signOk && (*p == '+' || *p == '-')) ++p;
    const char* start = p;
    while (IsDigit(*p)) ++p;
    return p != start;
  };
  const char* p = s;
  if (!integer(p, true)) return false;
  if (*p == '.') {
    ++p;
    const char* start = p;
    while (IsDigit(*p)) ++p;
    if (p == start) return false;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (!integer(p, true)) return false;
  }
  return *p == 0;
}

bool ReadDecimal(const char* s, size_t len, int32_t& out) {
  size_t i = 0;
  bool negative = false;
  if (i < len && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == len) return false;
  int64_t value = 0;
  for (; i < len; ++i) {
    if (!IsDigit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  out = static_cast<int32_t>(value);
  return true;
}

static bool RadixToDecimalText(const char* s, unsigned radix, char* out, size_t size) {
  uint64_t value = 0;
  for (; *s; ++s) {
    unsigned digit = IsDigit(*s) ? static_cast<unsigned>(*s - '0')
                                 : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(*s)) - 'a' + 10);
    value = value * radix + digit;
    if (value > INT32_MAX) return false;  // a negative or oversized result gives no text
  }
  return UintToDecimalText(static_cast<uint32_t>(value), 0, out, size) != 0;
}

bool OctalToDecimalText(const char* s, char* out, size_t size) {
  return IsOctalText(s) && RadixToDecimalText(s, 8, out, size);
}

bool HexToDecimalText(const char* s, char* out, size_t size) {
  return IsHexText(s) && RadixToDecimalText(s, 16, out, size);
}

size_t UintToDecimalText(uint32_t n, size_t minWidth, char* out, size_t size) {
  int len = std::snprintf(out, size, "%0*u", static_cast<int>(minWidth), n);
  return len < 0 || static_cast<size_t>(len) >= size ? 0 : static_cast<size_t>(len);
}

int ValueFromBareText(Pool& pool, ScriptValue& v, const char* text) {
  size_t len = StrLen(text);
  if (len == 0 || std::strcmp(text, "INVALID") == 0) return ValueSetInvalid(pool, v);
  if (EqualsNoCaseAscii(text, "true")) return ValueSetBool(pool, v, true);
  if (EqualsNoCaseAscii(text, "false")) return ValueSetBool(pool, v, false);
  if (IsDecimalText(text)) return ValueSet(pool, v, kTagInt, text, len);
  if (IsFloatText(text)) return ValueSet(pool, v, kTagFloat, text, len);
  if (text[0] == '\'' || text[0] == '"') {
    const char* last = std::strrchr(text + 1, text[0]);
    size_t end = last ? static_cast<size_t>(last - text) : len;
    return ValueSet(pool, v, end > 1 ? kTagString : kTagEmpty, text + 1, end - 1);
  }
  return ValueSet(pool, v, kTagString, text, len);
}

bool ToFloat(const ScriptValue& v, float& out) {
  switch (v.tag) {
    case kTagBool:
      out = ValueTextIs(v, "true", 4) ? 1.0f : 0.0f;
      return true;
    case kTagInt:
    case kTagFloat:
    case kTagString: {
      const char* t = ValueText(v);
      if (!t) return false;
      int32_t n;
      if (ReadShortInt(t, v.len, n)) {
        out = n == 0 && t[0] == '-' ? -0.0f : static_cast<float>(n);
        return true;
      }
      if (EqualsNoCase(v, "true")) {
        out = 1.0f;
        return true;
      }
      if (EqualsNoCase(v, "false")) {
        out = 0.0f;
        return true;
      }
      return ReadFloatPrefix(t, v.len, out);
    }
    default:
      return false;
  }
}

bool ToInt(const ScriptValue& v, int32_t& out) {
  switch (v.tag) {
    case kTagBool:
      out = ValueTextIs(v, "true", 4) ? 1 : 0;
      return true;
    case kTagInt:
    case kTagFloat:
    case kTagString: {
      const char* t = ValueText(v);
      if (!t) return false;
      const char* dot = static_cast<const char*>(std::memchr(t, '.', v.len));
      size_t len = dot ? static_cast<size_t>(dot - t) : v.len;
      return ReadDecimal(t, len, out);
    }
    default:
      return false;
  }
}

bool ToExactInt(const ScriptValue& v, int32_t& out) {
  switch (v.tag) {
    case kTagInt: {
      const char* t = ValueText(v);
      return t && (ReadShortInt(t, v.len, out) || ReadDecimal(t, v.len, out));
    }
    case kTagBool:
      out = ValueTextIs(v, "true", 4) ? 1 : 0;
      return true;
    case kTagString: {
      const char* t = ValueText(v);
      size_t b = 0, e = v.len;
      while (b < e && IsTrimSpace(static_cast<unsigned char>(t[b]))) ++b;
      while (e > b && IsTrimSpace(static_cast<unsigned char>(t[e - 1]))) --e;
      return ReadDecimal(t + b, e - b, out);
    }
    default:
      return false;
  }
}

bool ToNumber(const ScriptValue& v, Number& out) {
  out.exact = ToExactInt(v, out.i);
  return out.exact || ToFloat(v, out.f);
}

int ToBool(const ScriptValue& v) {
  switch (v.tag) {
    case kTagBool:
      return ValueTextIs(v, "true", 4) ? 1 : 0;
    case kTagInt:
      return ValueTextIs(v, "0", 1) ? 0 : 1;
    case kTagFloat: {
      float f = 0;
      return ToFloat(v, f) && f != 0.0f ? 1 : 0;
    }
    case kTagString:
      return EqualsNoCase(v, "false") ? 0 : 1;
    case kTagEmpty:
      return 0;
    default:
      return -1;
  }
}

}  // namespace wsc
