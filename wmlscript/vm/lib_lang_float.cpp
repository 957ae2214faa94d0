// The Lang and Float libraries.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "wmlscript/vm/library_call.h"

namespace wsc {

namespace {

// A float as a 32-bit integer; false when it has none (beyond the range or not a number).
bool FloatToInt(double d, int32_t& out) {
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
  out = static_cast<int32_t>(d);
  return true;
}

// Lang.parseInt's reading of a value's text: white space, an optional sign
// and decimal digits, ending at the first other character (" 100 m/s" is
// 100, "12.7" is 12); none, or one beyond 32 bits, is no integer.
bool ParseIntPrefix(const ScriptValue& v, int32_t& out) {
  if (v.tag == kTagInvalid || v.tag == kTagNone) return false;
  const char* t = TextOf(v);
  size_t i = 0;
  while (i < v.len && IsTrimSpace(static_cast<unsigned char>(t[i]))) ++i;
  size_t start = i;
  if (i < v.len && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < v.len && t[i] >= '0' && t[i] <= '9') ++i;
  return ReadDecimal(t + start, i - start, out);
}

void SetIntFromFloat(LibCall& c, double d) {
  int32_t n;
  if (FloatToInt(d, n)) ValueSetInt(c.pool, c.result, n);
  else ValueSetInvalid(c.pool, c.result);
}

// min and max: the number chosen keeps its kind (an integer stays whole).
void SetChosen(LibCall& c, bool max) {
  Number x, y;
  if (!NumberOperands(c.m, c.args[0], c.args[1], x, y)) return;
  bool first = max ? CompareNumbers(x, y) >= 0 : CompareNumbers(x, y) < 0;
  ValueSetNumber(c.pool, c.result, first ? x : y);
}

}  // namespace

void CallLang(LibCall& c, uint32_t fn) {
  ScriptValue* a = c.args;
  Pool& pool = c.pool;
  EngineState& engine = *c.m.engine;
  int32_t n;
  float f;
  switch (fn) {
    case 0:  // abs
      if (a[0].tag == kTagInt && ToInt(a[0], n) && n != INT32_MIN) ValueSetInt(pool, c.result, n < 0 ? -n : n);
      else if (a[0].tag == kTagFloat && ToFloat(a[0], f)) ValueSetFloat(pool, c.result, std::fabs(f));
      return;
    case 1:
    case 2: SetChosen(c, fn == 2); return;
    case 3:
      if (ParseIntPrefix(a[0], n)) ValueSetInt(pool, c.result, n);
      return;
    case 4:
      if (ToFloat(a[0], f)) ValueSetFloat(pool, c.result, f);
      return;
    case 5: ValueSetBool(pool, c.result, ParseIntPrefix(a[0], n)); return;
    case 6: ValueSetBool(pool, c.result, ToFloat(a[0], f)); return;
    case 7: ValueSetInt(pool, c.result, INT32_MAX); return;
    case 8: ValueSetInt(pool, c.result, INT32_MIN); return;
    case 9: ValueSetBool(pool, c.result, true); return;
    case 10:  // exit
      if (engine.callbacks.exit.fn) engine.callbacks.exit.fn(TextOf(a[0]), engine.callbacks.exit.user);
      SetError(engine, kErrProgrammedAbort);
      return;
    case 11: {  // abort
      const char* text = a[0].tag == kTagInvalid || a[0].tag == kTagNone ? "Invalid" : TextOf(a[0]);
      if (engine.callbacks.abort.fn) engine.callbacks.abort.fn(text, engine.callbacks.abort.user);
      SetError(engine, kErrProgrammedAbort);
      return;
    }
    case 12:  // random: 0..n; a negative bound has no result
      if (ToInt(a[0], n) && n >= 0) {
        int64_t r = n == 0 ? 0 : static_cast<int64_t>(std::rand()) % (static_cast<int64_t>(n) + 1);
        ValueSetInt(pool, c.result, static_cast<int32_t>(r));
      }
      return;
    case 13:
      if (ToInt(a[0], n)) {
        std::srand(static_cast<unsigned>(n));
        ValueSet(pool, c.result, kTagEmpty, nullptr, 0);
      }
      return;
    case 14: {
      const Unit& unit = CurrentUnit(c.m);
      ValueSetInt(pool, c.result, unit.charsetFlag ? static_cast<int32_t>(unit.charset) : 4);
      return;
    }
    default: SetError(engine, kErrLibraryIndex);
  }
}

// The Float functions compute in double precision from the exact values of
// their arguments, so that an integer beyond 2^24 is not rounded on the way
// in, and round the result to a float once.
void CallFloat(LibCall& c, uint32_t fn) {
  ScriptValue* a = c.args;
  Pool& pool = c.pool;
  if (fn >= 6) {
    ValueSetFloat(pool, c.result, fn == 6 ? FLT_MAX : FLT_MIN);
    return;
  }
  Number x, y;
  if (fn == 3) {
    if (!NumberOperands(c.m, a[0], a[1], x, y)) return;
    double base = x.AsDouble(), exponent = y.AsDouble();
    if ((base == 0.0 && exponent < 0.0) || (base < 0.0 && exponent != std::trunc(exponent))) return;
    ValueSetFloat(pool, c.result, std::pow(base, exponent));
    return;
  }
  if (!ToNumber(a[0], x)) return;
  // An integer is its own whole part, floor, ceiling and rounding.
  if (x.exact && fn <= 4) {
    ValueSetInt(pool, c.result, x.i);
    return;
  }
  double d = x.AsDouble();
  switch (fn) {
    case 0: SetIntFromFloat(c, std::trunc(d)); return;
    case 1: SetIntFromFloat(c, std::floor(d)); return;
    case 2: SetIntFromFloat(c, std::ceil(d)); return;
    case 4: ValueSetFloat(pool, c.result, std::floor(d + 0.5)); return;
    case 5:
      if (d >= 0.0) ValueSetFloat(pool, c.result, std::sqrt(d));
      return;
    default: SetError(*c.m.engine, kErrLibraryIndex);
  }
}

}  // namespace wsc
