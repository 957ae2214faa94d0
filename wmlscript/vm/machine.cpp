#include "wmlscript/vm/machine.h"

#include <cstring>
#include <new>

#include "wmlscript/vm/opcodes.h"
#include "wmlscript/vm/operations.h"

namespace wsc {

int InitMachine(Machine& m, EngineState& engine) {
  m = Machine{};
  m.engine = &engine;
  if (!PoolResizeArray(engine.pool, m.stack, kStackCapacity) ||
      !PoolResizeArray(engine.pool, m.frames, kStackCapacity))
    return 0;
  for (int i = 0; i < kStackCapacity; ++i) new (&m.stack[i]) ScriptValue();
  return 1;
}

void ReleaseMachine(Machine& m) {
  if (!m.engine) return;
  Pool& pool = m.engine->pool;
  for (int i = 0; i <= m.top; ++i) ValueClear(pool, m.stack[i]);
  m.top = -1;
  m.frameTop = -1;
  for (uint32_t i = 0; i < m.savedCount; ++i) ValueClear(pool, m.saved[i]);
  m.savedCount = 0;
  PoolFreeBlock(pool, m.saved);
  m.savedCapacity = 0;
  for (uint32_t i = 0; i < m.unitCount; ++i) ReleaseUnit(pool, m.units[i]);
  PoolFreeBlock(pool, m.units);
  m.unitCount = 0;
  PoolFreeBlock(pool, m.stack);
  PoolFreeBlock(pool, m.frames);
  UrlParts& u = m.url;
  for (PStr* s : {&u.scheme, &u.host, &u.port, &u.path, &u.parameters, &u.query, &u.fragment})
    PoolFreeBlock(pool, *s);
}

uint32_t AddUnit(Machine& m, Unit& unit) {
  Pool& pool = m.engine->pool;
  if (!MakeUnitVariables(pool, unit) || !PoolResizeArray(pool, m.units, m.unitCount + 1)) {
    SetError(*m.engine, kErrOutOfMemory);
    return 0;
  }
  std::memcpy(&m.units[m.unitCount], &unit, sizeof unit);
  std::memset(&unit, 0, sizeof unit);
  return ++m.unitCount;
}

bool PushEmpty(Machine& m, ScriptValue*& slot) {
  if (m.top + 1 >= kStackCapacity) {
    SetError(*m.engine, kErrStackOverflow);
    return false;
  }
  slot = &m.stack[++m.top];
  return true;
}

bool Push(Machine& m, ScriptValue& value) {
  ScriptValue* slot;
  if (!PushEmpty(m, slot)) {
    ValueClear(m.engine->pool, value);
    return false;
  }
  ValueMove(m.engine->pool, *slot, value);
  return true;
}

bool Pop(Machine& m, ScriptValue& out) {
  if (m.top < 0) {
    SetError(*m.engine, kErrStackUnderflow);
    return false;
  }
  // What an instruction does with its operands takes time in their length.
  ChargeBytes(m.engine->budget, m.stack[m.top].len);
  ValueMove(m.engine->pool, out, m.stack[m.top--]);
  return true;
}

bool CopyValue(Machine& m, ScriptValue& dst, const ScriptValue& src) {
  if (ValueCopy(m.engine->pool, dst, src)) return true;
  SetError(*m.engine, kErrOutOfMemory);
  return false;
}

static uint32_t VarCount(const Function& f) { return static_cast<uint32_t>(f.argCount) + f.localCount; }

// The caller's variables move aside: the callee's own set is refilled anyway.
static bool SaveVariables(Machine& m) {
  if (m.unitCount == 0) return true;
  Function& f = CurrentUnit(m).functions[m.function];
  uint32_t n = VarCount(f);
  Pool& pool = m.engine->pool;
  if (m.savedCount + n > m.savedCapacity) {
    uint32_t cap = m.savedCapacity ? m.savedCapacity * 2 : 64;
    while (cap < m.savedCount + n) cap *= 2;
    if (!PoolResizeArray(pool, m.saved, cap)) {
      SetError(*m.engine, kErrOutOfMemory);
      return false;
    }
    for (uint32_t i = m.savedCapacity; i < cap; ++i) new (&m.saved[i]) ScriptValue();
    m.savedCapacity = cap;
  }
  for (uint32_t i = 0; i < n; ++i) ValueMove(pool, m.saved[m.savedCount + i], f.vars[i]);
  m.savedCount += n;
  return true;
}

bool BindArguments(Machine& m, ScriptValue* vars, uint32_t argCount) {
  for (uint32_t i = argCount; i-- > 0;) {
    if (!Pop(m, vars[i])) return false;
  }
  return true;
}

void ClearVariables(Machine& m, Function& f, uint32_t from) {
  for (uint32_t i = from; i < VarCount(f); ++i) ValueSet(m.engine->pool, f.vars[i], kTagEmpty, nullptr, 0);
}

ScriptValue* Variable(Machine& m, int32_t index) {
  Function& f = CurrentUnit(m).functions[m.function];
  if (index < 0 || static_cast<uint32_t>(index) >= VarCount(f)) {
    SetError(*m.engine, kErrVariableIndex);
    return nullptr;
  }
  return &f.vars[index];
}

namespace {

void RestoreVariables(Machine& m) {
  Function& f = CurrentUnit(m).functions[m.function];
  uint32_t n = VarCount(f);
  if (n > m.savedCount) n = m.savedCount;
  m.savedCount -= n;
  for (uint32_t i = 0; i < n; ++i) ValueMove(m.engine->pool, f.vars[i], m.saved[m.savedCount + i]);
}

// Reads the operands of the instruction at m.pc; false when it runs past the code.
bool Decode(const Function& f, uint32_t pc, Instruction& in) {
  uint8_t op = f.code[pc];
  in.opcode = op;
  in.group = kDecoder.group[op];
  in.operation = kDecoder.operation[op];
  in.length = kDecoder.length[op];
  in.layout = kDecoder.layout[op];
  in.operand[0] = in.operand[1] = in.operand[2] = -1;
  if (in.group == kGroupInvalid) return true;
  if (static_cast<uint64_t>(pc) + in.length > f.codeSize) return false;
  const uint8_t* p = f.code + pc + 1;
  auto word = [](const uint8_t* b) { return static_cast<int32_t>((b[0] << 8) | b[1]); };
  switch (in.layout) {
    case kLayoutLow5: in.operand[0] = op & 0x1F; break;
    case kLayoutLow4: in.operand[0] = op & 0x0F; break;
    case kLayoutLow3: in.operand[0] = op & 0x07; break;
    case kLayoutByte: in.operand[0] = p[0]; break;
    case kLayoutLow3Byte: in.operand[0] = op & 0x07; in.operand[1] = p[0]; break;
    case kLayoutWord: in.operand[0] = word(p); break;
    case kLayoutByteWord: in.operand[0] = p[0]; in.operand[1] = word(p + 1); break;
    case kLayoutTwoBytes: in.operand[0] = p[0]; in.operand[1] = p[1]; break;
    case kLayoutThreeBytes: in.operand[0] = p[0]; in.operand[1] = p[1]; in.operand[2] = p[2]; break;
    case kLayoutTwoWordsByte: in.operand[0] = word(p); in.operand[1] = word(p + 2); in.operand[2] = p[4]; break;
    default: break;
  }
  return true;
}

// Jumps stay inside the function; its end is a valid target (the implicit return).
void JumpTo(Machine& m, int64_t target) {
  const Function& f = CurrentUnit(m).functions[m.function];
  if (target < 0 || target > static_cast<int64_t>(f.codeSize)) {
    SetError(*m.engine, kErrInvalidCommand);
    return;
  }
  m.pc = static_cast<uint32_t>(target);
}

void ExecuteJump(Machine& m, const Instruction& in) {
  int64_t pc = in.position;
  int64_t next = pc + in.length;
  int64_t n = in.operand[0];
  switch (in.operation) {
    case kOpJumpFw: JumpTo(m, next + n); return;
    case kOpJumpBw: JumpTo(m, pc - n); return;
    case kOpTJumpFw:
    case kOpTJumpBw: {
      ScriptValue v;
      if (!Pop(m, v)) return;
      int truth = ToBool(v);
      ValueClear(m.engine->pool, v);
      if (truth == 1) JumpTo(m, next);
      else JumpTo(m, in.operation == kOpTJumpFw ? next + n : pc - n);
      return;
    }
    default: SetError(*m.engine, kErrCommandCode);
  }
}

void ExecuteCall(Machine& m, const Instruction& in) {
  switch (in.operation) {
    case kOpCall: {
      Unit& unit = CurrentUnit(m);
      uint32_t target = static_cast<uint32_t>(in.operand[0]);
      if (target >= unit.functionCount) {
        SetError(*m.engine, kErrInvalidCommand);
        return;
      }
      if (m.frameTop + 1 >= kStackCapacity) {
        SetError(*m.engine, kErrStackOverflow);
        return;
      }
      if (!SaveVariables(m)) return;
      m.frames[++m.frameTop] = Frame{in.position + in.length, m.function, m.unit};
      m.function = target;
      m.pc = 0;
      Function& callee = unit.functions[target];
      if (BindArguments(m, callee.vars, callee.argCount)) ClearVariables(m, callee, callee.argCount);
      return;
    }
    case kOpCallLib:
      m.pc = in.position + in.length;
      CallLibrary(m, static_cast<uint32_t>(in.operand[1]), static_cast<uint32_t>(in.operand[0]));
      return;
    case kOpCallUrl:
      m.pc = in.position + in.length;
      CallExternal(m, in);
      return;
    default: SetError(*m.engine, kErrCommandCode);
  }
}

// True when the run ends.
bool ExecuteReturn(Machine& m, const Instruction& in) {
  if (in.opcode == RETURN_ES) {
    ScriptValue* slot;
    if (!PushEmpty(m, slot)) return false;
    ValueSet(m.engine->pool, *slot, kTagEmpty, nullptr, 0);
  }
  if (m.frameTop < 0) return true;
  Frame f = m.frames[m.frameTop--];
  m.pc = f.returnPc;
  m.function = f.function;
  m.unit = f.unit;
  RestoreVariables(m);
  return false;
}

void ExecuteConst(Machine& m, uint8_t opcode) {
  ScriptValue* slot;
  if (!PushEmpty(m, slot)) return;
  Pool& pool = m.engine->pool;
  switch (opcode) {
    case CONST_0: ValueSet(pool, *slot, kTagInt, "0", 1); break;
    case CONST_1: ValueSet(pool, *slot, kTagInt, "1", 1); break;
    case CONST_M1: ValueSet(pool, *slot, kTagInt, "-1", 2); break;
    case CONST_ES: ValueSet(pool, *slot, kTagEmpty, nullptr, 0); break;
    case CONST_INVALID: ValueSetInvalid(pool, *slot); break;
    case CONST_TRUE: ValueSetBool(pool, *slot, true); break;
    case CONST_FALSE: ValueSetBool(pool, *slot, false); break;
    default: --m.top; SetError(*m.engine, kErrCommandCode);
  }
}

}  // namespace

bool Step(Machine& m, Instruction& in) {
  EngineState& engine = *m.engine;
  in.position = m.pc;
  in.function = m.function;
  in.opcode = 0;
  in.group = kGroupInvalid;
  if (m.unit >= m.unitCount || m.function >= CurrentUnit(m).functionCount) {
    SetError(engine, kErrInvalidCommand);
    return false;
  }
  const Function& f = CurrentUnit(m).functions[m.function];
  if (m.pc >= f.codeSize) {
    // Running off the end of the code returns the empty string.
    in.opcode = RETURN_ES;
    in.group = kGroupReturn;
    in.operation = RETURN_ES;
    in.length = 1;
    return ExecuteReturn(m, in);
  }
  if (!Decode(f, m.pc, in) || in.group == kGroupInvalid) {
    SetError(engine, kErrInvalidCommand);
    return false;
  }
  uint32_t next = m.pc + in.length;
  Pool& pool = engine.pool;
  switch (in.group) {
    case kGroupJump: ExecuteJump(m, in); return false;
    case kGroupCall: ExecuteCall(m, in); return false;
    case kGroupReturn: return ExecuteReturn(m, in);
    case kGroupLoadVar: {
      ScriptValue* v = Variable(m, in.operand[0]);
      ScriptValue* slot;
      if (v && PushEmpty(m, slot)) CopyValue(m, *slot, *v);
      break;
    }
    case kGroupStoreVar: {
      ScriptValue* v = Variable(m, in.operand[0]);
      if (v) Pop(m, *v);
      break;
    }
    case kGroupLoadConst: {
      Unit& unit = CurrentUnit(m);
      ScriptValue* slot;
      if (in.operand[0] < 0 || static_cast<uint32_t>(in.operand[0]) >= unit.constantCount) {
        SetError(engine, kErrConstantIndex);
      } else if (PushEmpty(m, slot)) {
        CopyValue(m, *slot, unit.constants[in.operand[0]]);
      }
      break;
    }
    case kGroupIncDec: ExecuteIncDec(m, in); break;
    case kGroupArith: ExecuteArithmetic(m, in); break;
    case kGroupCompare: ExecuteCompare(m, in); break;
    case kGroupConst: ExecuteConst(m, in.opcode); break;
    case kGroupPop: {
      if (m.top < 0) SetError(engine, kErrStackUnderflow);
      else ValueClear(pool, m.stack[m.top--]);
      break;
    }
    case kGroupDebug:
      if (engine.stepHook) engine.stepHook(&engine, &in, &CurrentUnit(m));
      break;
    default: SetError(engine, kErrInvalidCommand); return false;
  }
  m.pc = next;
  return false;
}

}  // namespace wsc
