// The interpreter's machine state, the engine state and the step function.
#pragma once

#include <cstdint>
#include <string>

#include "wmlscript/vm/host_callbacks.h"
#include "wmlscript/vm/pool.h"
#include "wmlscript/vm/script_value.h"
#include "wmlscript/vm/unit.h"

namespace wsc {

constexpr int kStackCapacity = 1000;

enum EngineError : int32_t {
  kErrNone = 0,
  kErrVerification = 1,
  kErrLibrary = 2,
  kErrFuncArg = 3,
  kErrExternNotFound = 4,
  kErrLoadUnit = 5,
  kErrAccessViolation = 6,
  kErrStackUnderflow = 7,
  kErrProgrammedAbort = 8,
  kErrStackOverflow = 9,
  kErrOutOfMemory = 10,
  kErrUser = 11,
  kErrSystem = 12,
  kErrInstanceAllocation = 13,
  kErrFunctionNotFound = 14,
  kErrFunctionIndex = 15,
  kErrStackPointer = 16,
  kErrInvalidCommand = 17,
  kErrCommandCode = 18,
  kErrConstantIndex = 19,
  kErrConstantType = 20,
  kErrVariableIndex = 21,
  kErrVariableType = 22,
  kErrLibraryIndex = 23,
  kErrBadFormat = 24,
  kErrBadUrlCall = 25,
  kErrBadUrlArgument = 26,
  kErrDivisionByZero = 27,
};

struct Instruction {
  uint32_t position;
  uint32_t function;
  uint8_t opcode;
  uint8_t group;
  uint8_t operation;
  uint8_t length;
  uint8_t layout;
  int32_t operand[3];
};

using StepHook = void (*)(EngineState* engine, const Instruction* instruction, const Unit* unit);

// The limits of one run unless the host sets others: ten million
// instructions (64 bytes of text copied or consumed count as one) and 32 MB
// held at a time, external calls included.
constexpr uint64_t kDefaultInstructionLimit = 10'000'000;
constexpr uint64_t kDefaultMemoryLimit = 32u << 20;

struct EngineState {
  Pool pool;
  HostCallbacks callbacks;
  // The absolute address of the page that calls the runs; "" when the host named none.
  std::string caller;
  StepHook stepHook = nullptr;
  int32_t error = 0;
  int externalDepth = 0;  // how many external calls this interpreter runs inside
  uint64_t instructionLimit = kDefaultInstructionLimit;
  uint64_t memoryLimit = kDefaultMemoryLimit;
  // The budget of the run in progress: this interpreter's own, or, in the
  // child of an external call, the budget of the run that made the call.
  RunBudget ownBudget;
  RunBudget* budget = &ownBudget;
};

// Sticky: only the first error of a run is kept.
inline void SetError(EngineState& engine, int32_t code) {
  if (engine.error == 0) engine.error = code;
}

// Ends the run with error 11 when the host stopped it, 10 when memory was
// refused, or 12 when its work is used up; false then. Asked before every
// instruction, so it is inline.
inline bool WithinBudget(EngineState& engine) {
  const RunBudget& budget = *engine.budget;
  if (!budget.stopped && !budget.memoryExhausted && budget.workLeft != 0) return true;
  SetError(engine, budget.stopped ? kErrUser : budget.memoryExhausted ? kErrOutOfMemory : kErrSystem);
  return false;
}

// External calls nest through child interpreters on the native stack; a unit
// that calls itself must not exhaust it.
constexpr int kMaxExternalDepth = 32;

struct Frame {
  uint32_t returnPc;
  uint32_t function;
  uint32_t unit;
};

struct UrlParts {
  int valid = 0;
  PStr scheme = nullptr, host = nullptr, port = nullptr, path = nullptr, parameters = nullptr,
       query = nullptr, fragment = nullptr;
};

struct Machine {
  ScriptValue* stack = nullptr;
  int top = -1;
  Frame* frames = nullptr;
  int frameTop = -1;
  ScriptValue* saved = nullptr;
  uint32_t savedCount = 0;
  uint32_t savedCapacity = 0;
  uint32_t pc = 0;
  uint32_t function = 0;
  uint32_t unit = 0;
  Unit* units = nullptr;
  uint32_t unitCount = 0;
  UrlParts url;
  EngineState* engine = nullptr;
};

int InitMachine(Machine& m, EngineState& engine);
void ReleaseMachine(Machine& m);
// Appends the unit (taking over its contents) with its variables; returns the new count or 0.
uint32_t AddUnit(Machine& m, Unit& unit);

// Executes one instruction; true when it was the end of the run (RETURN with no caller).
bool Step(Machine& m, Instruction& decoded);

bool Push(Machine& m, ScriptValue& value);  // moves value in
bool PushEmpty(Machine& m, ScriptValue*& slot);
bool Pop(Machine& m, ScriptValue& out);     // moves the top value out
// Pops `argCount` function arguments into `vars` (last argument first); the
// call set-up shared by CALL, library and external calls and a host call.
bool BindArguments(Machine& m, ScriptValue* vars, uint32_t argCount);
// Sets variables `from` onwards of `f` to the empty string: a function's
// locals start empty on every call, whatever code it was compiled to.
void ClearVariables(Machine& m, Function& f, uint32_t from);
// ValueCopy that ends the run with error 10 when the copy cannot be made.
bool CopyValue(Machine& m, ScriptValue& dst, const ScriptValue& src);

inline Unit& CurrentUnit(Machine& m) { return m.units[m.unit]; }
// Variable `index` of the current function, or null (error 21) when it has none.
ScriptValue* Variable(Machine& m, int32_t index);

}  // namespace wsc
