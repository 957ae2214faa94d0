// The String library.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "wmlscript/vm/library_call.h"

namespace wsc {

namespace {

struct Span {
  const char* p;
  size_t n;
};

// Elements are the pieces of `s` between separators; an empty text is one empty element.
size_t CountElements(Span s, char sep) {
  size_t count = 1;
  for (size_t i = 0; i < s.n; ++i)
    if (s.p[i] == sep) ++count;
  return count;
}

// Where element `index` (already clamped) of `s` starts and ends, in one pass.
struct Range {
  size_t start, end;
};
Range ElementRange(Span s, char sep, size_t index) {
  size_t start = 0, k = 0;
  for (size_t i = 0; i < s.n; ++i) {
    if (s.p[i] != sep) continue;
    if (k == index) return Range{start, i};
    ++k;
    start = i + 1;
  }
  return Range{start, s.n};
}

// Searching a text for another takes up to a few nanoseconds a byte, far
// more than copying it: it costs a unit of work for every 8 bytes searched.
void ChargeSearch(LibCall& c, size_t bytes) { ChargeWork(c.m.engine->budget, bytes / 8); }

// A number truncated toward zero; beyond the longest text it only needs to
// stay beyond it, so it is held within +-2^40.
int64_t WholePart(const Number& n) {
  if (n.exact) return n.i;
  double d = std::trunc(n.AsDouble());
  constexpr double kFar = 1099511627776.0;
  return static_cast<int64_t>(d < -kFar ? -kFar : d > kFar ? kFar : d);
}

size_t Clamp(int32_t i, size_t count) {
  if (i < 0) return 0;
  return static_cast<size_t>(i) >= count ? count - 1 : static_cast<size_t>(i);
}

void Append(TextBuilder& out, Span s) { out.Append(s.p, s.n); }
void Append(TextBuilder& out, Span s, size_t from, size_t to) { out.Append(s.p + from, to - from); }

// The built text as a string result, or the run's out-of-memory error.
void SetBuiltResult(LibCall& c, const TextBuilder& out) {
  if (out.Ok()) SetStringResult(c, out.Text(), out.Length());
  else SetError(*c.m.engine, kErrOutOfMemory);
}

// Appends `v` written by one conversion; false when the value has no such form.
bool AppendConversion(TextBuilder& out, char type, int width, int precision, const ScriptValue& v) {
  char buf[2200];
  int n = 0;
  if (type == 's') {
    size_t len = v.len;
    if (precision >= 0 && static_cast<size_t>(precision) < len) len = static_cast<size_t>(precision);
    for (size_t pad = len; pad < static_cast<size_t>(width); ++pad) out.Append(' ');
    out.Append(TextOf(v), len);
    return true;
  }
  if (type == 'd') {
    int32_t i;
    if (!ToInt(v, i)) {
      float fl;
      if (!ToFloat(v, fl) || !(fl >= -2147483648.0f && fl < 2147483648.0f)) return false;
      i = static_cast<int32_t>(fl);
    }
    n = precision < 0 ? std::snprintf(buf, sizeof buf, "%*d", width, i)
                      : std::snprintf(buf, sizeof buf, "%*.*d", width, precision, i);
  } else {
    float fl;
    if (!ToFloat(v, fl)) return false;
    n = std::snprintf(buf, sizeof buf, "%*.*f", width, precision < 0 ? 6 : precision, static_cast<double>(fl));
  }
  if (n > 0) out.Append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
  return true;
}

// Only the first conversion takes the value; later ones are dropped, "%%" is "%".
void Format(LibCall& c, const char* f, const ScriptValue& v) {
  TextBuilder out(c.pool);
  bool converted = false;
  for (const char* p = f; *p;) {
    if (*p != '%') {
      out.Append(*p++);
      continue;
    }
    if (p[1] == '%') {
      out.Append('%');
      p += 2;
      continue;
    }
    const char* q = p + 1;
    int width = 0, precision = -1;
    while (*q >= '0' && *q <= '9' && width < 1000) width = width * 10 + (*q++ - '0');
    if (*q == '.') {
      precision = 0;
      ++q;
      while (*q >= '0' && *q <= '9' && precision < 1000) precision = precision * 10 + (*q++ - '0');
    }
    char type = static_cast<char>(*q | 0x20);
    if (type != 'd' && type != 'f' && type != 's') {
      out.Append(*p++);  // not a conversion: kept as written
      continue;
    }
    p = q + 1;
    if (converted) continue;
    converted = true;
    if (!AppendConversion(out, type, width, precision, v)) {
      ValueSetInvalid(c.pool, c.result);
      return;
    }
  }
  SetBuiltResult(c, out);
}

// removeAt, replaceAt and insertAt: `s` with element `index` taken out,
// replaced by `piece`, or `piece` put before it; each in one pass over `s`.
void EditElements(LibCall& c, uint32_t fn, Span s, char sep, int32_t index, Span piece) {
  TextBuilder out(c.pool);
  size_t count = CountElements(s, sep);
  if (fn == 10) {
    if (s.n == 0) {
      Append(out, piece);
    } else if (index >= 0 && static_cast<size_t>(index) >= count) {
      Append(out, s);
      out.Append(sep);
      Append(out, piece);
    } else {
      Range r = ElementRange(s, sep, index < 0 ? 0 : static_cast<size_t>(index));
      Append(out, s, 0, r.start);
      Append(out, piece);
      out.Append(sep);
      Append(out, s, r.start, s.n);
    }
  } else {
    size_t target = Clamp(index, count);
    Range r = ElementRange(s, sep, target);
    if (fn == 9) {
      Append(out, s, 0, r.start);
      Append(out, piece);
      Append(out, s, r.end, s.n);
    } else if (count > 1) {
      // The separator after the element goes with it, or the one before the last.
      if (target + 1 < count) {
        Append(out, s, 0, r.start);
        Append(out, s, r.end + 1, s.n);
      } else {
        Append(out, s, 0, r.start - 1);
      }
    }
  }
  SetBuiltResult(c, out);
}

}  // namespace

void CallString(LibCall& c, uint32_t fn) {
  ScriptValue* a = c.args;
  Pool& pool = c.pool;
  Span s{TextOf(a[0]), a[0].len};
  int32_t i;
  TextBuilder out(pool);
  switch (fn) {
    case 0: ValueSetInt(pool, c.result, static_cast<int32_t>(s.n)); return;
    case 1: ValueSetBool(pool, c.result, s.n == 0); return;
    case 2:
      if (!ToInt(a[1], i)) return;
      if (i >= 0 && static_cast<size_t>(i) < s.n) SetStringResult(c, s.p + i, 1);
      else SetStringResult(c, nullptr, 0);
      return;
    case 3: {
      Number start, length;
      if (!NumberOperands(c.m, a[1], a[2], start, length)) return;
      int64_t b = WholePart(start), e = b + WholePart(length);
      if (b < 0) b = 0;
      if (e > static_cast<int64_t>(s.n)) e = static_cast<int64_t>(s.n);
      if (b >= e) SetStringResult(c, nullptr, 0);
      else SetStringResult(c, s.p + b, static_cast<size_t>(e - b));
      return;
    }
    case 4: {
      ChargeSearch(c, s.n);
      const void* hit = s.n && a[1].len ? memmem(s.p, s.n, TextOf(a[1]), a[1].len) : nullptr;
      ValueSetInt(pool, c.result, hit ? static_cast<int32_t>(static_cast<const char*>(hit) - s.p) : -1);
      return;
    }
    case 5: {
      Span old{TextOf(a[1]), a[1].len};
      if (old.n == 0) {
        SetStringResult(c, s.p, s.n);
        return;
      }
      ChargeSearch(c, s.n);
      size_t k = 0;
      while (const void* hit = memmem(s.p + k, s.n - k, old.p, old.n)) {
        size_t at = static_cast<size_t>(static_cast<const char*>(hit) - s.p);
        Append(out, s, k, at);
        out.Append(TextOf(a[2]), a[2].len);
        k = at + old.n;
      }
      Append(out, s, k, s.n);
      SetBuiltResult(c, out);
      return;
    }
    case 6:
      if (a[1].len == 0) return;
      ValueSetInt(pool, c.result, static_cast<int32_t>(CountElements(s, TextOf(a[1])[0])));
      return;
    case 7:
    case 8:
    case 9:
    case 10: {
      const ScriptValue& sepValue = fn <= 8 ? a[2] : a[3];
      const ScriptValue& indexValue = fn <= 8 ? a[1] : a[2];
      if (sepValue.len == 0 || !ToInt(indexValue, i)) return;
      char sep = TextOf(sepValue)[0];
      if (fn == 7) {
        Range r = ElementRange(s, sep, Clamp(i, CountElements(s, sep)));
        SetStringResult(c, s.p + r.start, r.end - r.start);
        return;
      }
      EditElements(c, fn, s, sep, i, Span{TextOf(a[1]), a[1].len});
      return;
    }
    case 11:
      for (size_t k = 0; k < s.n; ++k) {
        if (IsTrimSpace(static_cast<unsigned char>(s.p[k])) && k > 0 &&
            IsTrimSpace(static_cast<unsigned char>(s.p[k - 1])))
          continue;
        out.Append(s.p[k]);
      }
      SetBuiltResult(c, out);
      return;
    case 12: {
      size_t b = 0, e = s.n;
      while (b < e && IsTrimSpace(static_cast<unsigned char>(s.p[b]))) ++b;
      while (e > b && IsTrimSpace(static_cast<unsigned char>(s.p[e - 1]))) --e;
      SetStringResult(c, s.p + b, e - b);
      return;
    }
    case 13: {
      int r = StrCompare(ValueText(a[0]), ValueText(a[1]));
      ValueSetInt(pool, c.result, r < 0 ? -1 : r > 0 ? 1 : 0);
      return;
    }
    case 14: SetStringResult(c, s.p, s.n); return;
    case 15: Format(c, s.p, a[1]); return;
    default: SetError(*c.m.engine, kErrLibraryIndex);
  }
}

}  // namespace wsc
