#include "wmlscript/vm/operations.h"

#include <climits>
#include <cstring>

#include "wmlscript/vm/opcodes.h"

namespace wsc {

namespace {

bool IsNumber(uint8_t tag) { return tag == kTagInt || tag == kTagFloat; }
bool IsNumberOrString(uint8_t tag) { return IsNumber(tag) || tag == kTagString; }
bool IsStringKind(uint8_t tag) { return tag == kTagString || tag == kTagEmpty; }

// Where a rule counts texts that are not numbers as 0.
Number NumberOrZero(const ScriptValue& v) {
  Number n;
  if (!ToNumber(v, n)) n.f = 0.0f;
  return n;
}

constexpr Number kOne{true, 1, 1.0f};

// ADD, SUB or MUL of two numbers: exact when both are integers, and then
// without a value (false) when the result leaves the 32-bit range; in 32-bit
// floating point when either is a float.
bool Combine(uint8_t op, const Number& a, const Number& b, Number& r) {
  r.exact = a.exact && b.exact;
  if (r.exact) {
    switch (op) {
      case ADD: return !__builtin_add_overflow(a.i, b.i, &r.i);
      case SUB: return !__builtin_sub_overflow(a.i, b.i, &r.i);
      default: return !__builtin_mul_overflow(a.i, b.i, &r.i);
    }
  }
  float x = a.AsFloat(), y = b.AsFloat();
  r.f = op == ADD ? x + y : op == SUB ? x - y : x * y;
  return true;
}

// Writes Combine's result into `v`: the number, or invalid.
void SetCombined(Pool& pool, uint8_t op, const Number& a, const Number& b, ScriptValue& v) {
  Number r;
  if (Combine(op, a, b, r)) ValueSetNumber(pool, v, r);
  else ValueSetInvalid(pool, v);
}

// Pops the right operand into `right`; the left stays on top and receives the result.
bool TwoOperands(Machine& m, ScriptValue& right, ScriptValue*& left) {
  if (!Pop(m, right)) return false;
  if (m.top < 0) {
    ValueClear(m.engine->pool, right);
    SetError(*m.engine, kErrStackUnderflow);
    return false;
  }
  left = &m.stack[m.top];
  ChargeBytes(m.engine->budget, left->len);
  return true;
}

enum class Conv { kOk, kInvalid, kError };

Conv IntOperands(Machine& m, const ScriptValue& a, const ScriptValue& b, int32_t& x, int32_t& y) {
  if (!IsNumber(a.tag) || !IsNumber(b.tag)) return Conv::kInvalid;
  if (!ToInt(a, x) || !ToInt(b, y)) {
    SetError(*m.engine, kErrVariableType);
    return Conv::kError;
  }
  return Conv::kOk;
}

// The run ends with error 10; the result is left without a text.
void OutOfMemory(Machine& m, ScriptValue& result) {
  ValueSetInvalid(m.engine->pool, result);
  SetError(*m.engine, kErrOutOfMemory);
}

void Negate(Machine& m, ScriptValue& v) {
  Pool& pool = m.engine->pool;
  const char* t = ValueText(v);
  if (!IsNumber(v.tag) || !t) {
    ValueSetInvalid(pool, v);
    return;
  }
  if (v.tag == kTagInt) {
    int32_t n;
    // -INT_MIN has no 32-bit integer; 0 stays 0.
    if (!ToInt(v, n) || n == INT32_MIN) {
      ValueSetInvalid(pool, v);
      return;
    }
    if (n == 0) return;
  }
  char buf[64];
  size_t len = v.len;
  if (t[0] == '-') {
    ValueSet(pool, v, v.tag, t + 1, len - 1);
  } else if (len + 1 < sizeof buf) {
    buf[0] = '-';
    std::memcpy(buf + 1, t, len);
    ValueSet(pool, v, v.tag, buf, len + 1);
  } else {
    TextBuilder negated(pool);
    negated.Append('-');
    negated.Append(t, len);
    if (!negated.Ok() || !ValueSet(pool, v, v.tag, negated.Text(), negated.Length())) OutOfMemory(m, v);
  }
}

// Result of an integer operation; false when no 32-bit result exists (a
// division by zero among them).
bool IntegerOp(uint8_t op, int32_t x, int32_t y, int32_t& r) {
  uint32_t ux = static_cast<uint32_t>(x);
  switch (op) {
    case IDIV:
      if (y == 0 || (x == INT32_MIN && y == -1)) return false;
      r = x / y;
      return true;
    case REM:
      if (y == 0) return false;
      r = y == -1 ? 0 : x % y;
      return true;
    case B_AND: r = x & y; return true;
    case B_OR: r = x | y; return true;
    case B_XOR: r = x ^ y; return true;
    case B_LSHIFT: {
      uint32_t c = static_cast<uint32_t>(y) & 0xFF;
      r = c < 32 ? static_cast<int32_t>(ux << c) : 0;
      return true;
    }
    case B_RSSHIFT:
      if (y < 0) r = x;
      else if (y >= 32) r = x < 0 ? -1 : 0;
      else r = x >> y;
      return true;
    case B_RSZSHIFT: {
      uint32_t c = static_cast<uint32_t>(y) & 0xFF;
      r = c < 32 ? static_cast<int32_t>(ux >> c) : 0;
      return true;
    }
    default: return false;
  }
}

// ADD has no value when either operand is a boolean or invalid.
bool AddHasValue(const ScriptValue& a, const ScriptValue& b) {
  return a.tag != kTagBool && a.tag != kTagInvalid && b.tag != kTagBool && b.tag != kTagInvalid;
}

// ADD's rule; `result` may be the left operand, and then a string grows in
// place, so that a string-building loop copies its text only as it grows.
void AddValues(Machine& m, const ScriptValue& left, const ScriptValue& right, ScriptValue& result) {
  Pool& pool = m.engine->pool;
  if (!AddHasValue(left, right)) {
    ValueSetInvalid(pool, result);
    return;
  }
  if (IsStringKind(left.tag) || IsStringKind(right.tag)) {
    if ((&result != &left && !ValueCopy(pool, result, left)) || !ValueAppend(pool, result, ValueText(right), right.len))
      OutOfMemory(m, result);
    else
      result.tag = result.len ? kTagString : kTagEmpty;
    return;
  }
  SetCombined(pool, ADD, NumberOrZero(left), NumberOrZero(right), result);
}

}  // namespace

bool NumberOperands(Machine& m, const ScriptValue& a, const ScriptValue& b, Number& x, Number& y) {
  if (!IsNumberOrString(a.tag) || !IsNumberOrString(b.tag)) return false;
  if (ToNumber(a, x) && ToNumber(b, y)) return true;
  SetError(*m.engine, kErrVariableType);
  return false;
}

int CompareNumbers(const Number& a, const Number& b) {
  if (a.exact && b.exact) return (a.i > b.i) - (a.i < b.i);
  float x = a.AsFloat(), y = b.AsFloat();
  return (x > y) - (x < y);
}

void ExecuteArithmetic(Machine& m, const Instruction& in) {
  Pool& pool = m.engine->pool;
  uint8_t op = in.opcode;
  if (op == UMINUS || op == B_NOT) {
    if (m.top < 0) {
      SetError(*m.engine, kErrStackUnderflow);
      return;
    }
    ScriptValue& v = m.stack[m.top];
    if (v.tag == kTagNone) {
      SetError(*m.engine, kErrVariableType);
      return;
    }
    if (op == UMINUS) {
      Negate(m, v);
      return;
    }
    int32_t n;
    if (v.tag == kTagInt && ToInt(v, n)) ValueSetInt(pool, v, ~n);
    else ValueSetInvalid(pool, v);
    return;
  }
  if (op == ADD_ASG || op == SUB_ASG) {
    ScriptValue* slot = Variable(m, in.operand[0]);
    if (!slot) return;
    ScriptValue& var = *slot;
    ScriptValue x;
    if (!Pop(m, x)) return;
    if (x.tag == kTagNone || var.tag == kTagNone) {
      SetError(*m.engine, kErrVariableType);
    } else if (op == ADD_ASG) {
      // Where ADD has no value for these kinds of operands, the variable keeps its own.
      if (AddHasValue(var, x)) AddValues(m, var, x, var);
    } else if (IsNumber(x.tag)) {
      if (IsNumber(var.tag)) SetCombined(pool, SUB, NumberOrZero(var), NumberOrZero(x), var);
      else if (var.tag == kTagEmpty || var.tag == kTagBool) SetError(*m.engine, kErrVariableType);
    }
    ValueClear(pool, x);
    return;
  }
  ScriptValue right;
  ScriptValue* left;
  if (!TwoOperands(m, right, left)) return;
  if (left->tag == kTagNone || right.tag == kTagNone) {
    SetError(*m.engine, kErrVariableType);
  } else if (op == ADD) {
    AddValues(m, *left, right, *left);
  } else if (op == SUB || op == MUL || op == DIV) {
    Number x, y;
    if (NumberOperands(m, *left, right, x, y)) {
      // A division by zero and a result out of range are invalid.
      if (op != DIV) SetCombined(pool, op, x, y, *left);
      else if (y.AsFloat() == 0.0f) ValueSetInvalid(pool, *left);
      else ValueSetFloat(pool, *left, x.AsFloat() / y.AsFloat());
    } else {
      ValueSetInvalid(pool, *left);
    }
  } else {
    int32_t x, y, r;
    Conv c = IntOperands(m, *left, right, x, y);
    if (c == Conv::kInvalid) ValueSetInvalid(pool, *left);
    else if (c == Conv::kOk) {
      if (IntegerOp(op, x, y, r)) ValueSetInt(pool, *left, r);
      else ValueSetInvalid(pool, *left);
    }
  }
  ValueClear(pool, right);
}

void ExecuteIncDec(Machine& m, const Instruction& in) {
  Pool& pool = m.engine->pool;
  if (in.operation == kOpIncrVar || in.operation == kOpDecrVar) {
    ScriptValue* slot = Variable(m, in.operand[0]);
    if (!slot) return;
    ScriptValue& v = *slot;
    Number x;
    if (ToNumber(v, x)) SetCombined(pool, in.operation == kOpIncrVar ? ADD : SUB, x, kOne, v);
    else ValueSetInvalid(pool, v);
    return;
  }
  if (m.top < 0) {
    SetError(*m.engine, kErrStackUnderflow);
    return;
  }
  ScriptValue& v = m.stack[m.top];
  Number x;
  if (v.tag == kTagNone) SetError(*m.engine, kErrVariableType);
  else if (IsNumberOrString(v.tag) && ToNumber(v, x)) SetCombined(pool, in.opcode == INCR ? ADD : SUB, x, kOne, v);
  else ValueSetInvalid(pool, v);
}

void ExecuteCompare(Machine& m, const Instruction& in) {
  Pool& pool = m.engine->pool;
  uint8_t op = in.opcode;
  if (op >= NOT && op != EQ && op != NE && op != LT && op != LE && op != GT && op != GE) {
    if (m.top < 0) {
      SetError(*m.engine, kErrStackUnderflow);
      return;
    }
    ScriptValue& v = m.stack[m.top];
    int truth = ToBool(v);
    switch (op) {
      case NOT:
        if (v.tag == kTagBool) ValueSetBool(pool, v, truth == 0);
        else ValueSetInvalid(pool, v);
        return;
      case TOBOOL:
        if (truth < 0) ValueSetInvalid(pool, v);
        else ValueSetBool(pool, v, truth == 1);
        return;
      case TYPEOF: {
        int type = v.tag == kTagInt ? 0 : v.tag == kTagFloat ? 1 : IsStringKind(v.tag) ? 2 : v.tag == kTagBool ? 3 : 4;
        ValueSetInt(pool, v, type);
        return;
      }
      case ISVALID:
        ValueSetBool(pool, v, v.tag != kTagInvalid && v.tag != kTagNone);
        return;
      case SCAND:
      case SCOR: {
        // The value that decides stays as the expression's result, then the
        // jump flag: false jumps past the right operand.
        bool decides = op == SCAND ? truth != 1 : truth != 0;
        if (!decides) {
          ValueSetBool(pool, v, true);
          return;
        }
        if (truth < 0) ValueSetInvalid(pool, v);
        else ValueSetBool(pool, v, truth == 1);
        ScriptValue* slot;
        if (PushEmpty(m, slot)) ValueSetBool(pool, *slot, false);
        return;
      }
      default: SetError(*m.engine, kErrCommandCode); return;
    }
  }
  ScriptValue right;
  ScriptValue* left;
  if (!TwoOperands(m, right, left)) return;
  int cmp;
  if (left->len == 0 || right.len == 0) {
    cmp = (left->len != 0) - (right.len != 0);
  } else if (IsStringKind(left->tag) || (IsNumber(left->tag) && right.tag == kTagString)) {
    cmp = StrCompare(ValueText(*left), ValueText(right));
  } else {
    cmp = CompareNumbers(NumberOrZero(*left), NumberOrZero(right));
  }
  bool r = false;
  switch (op) {
    case EQ: r = cmp == 0; break;
    case NE: r = cmp != 0; break;
    case LT: r = cmp < 0; break;
    case LE: r = cmp <= 0; break;
    case GT: r = cmp > 0; break;
    case GE: r = cmp >= 0; break;
  }
  ValueSetBool(pool, *left, r);
  ValueClear(pool, right);
}

}  // namespace wsc
