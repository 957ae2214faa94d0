// Executors of the value-producing instruction groups and the libraries.
#pragma once

#include "wmlscript/vm/machine.h"

namespace wsc {

void ExecuteArithmetic(Machine& m, const Instruction& in);
void ExecuteCompare(Machine& m, const Instruction& in);
void ExecuteIncDec(Machine& m, const Instruction& in);
// Library `library`, function `function`; error 23 for an unknown pair.
void CallLibrary(Machine& m, uint32_t library, uint32_t function);
// CALL_URL: runs the named function of another unit in a child interpreter.
void CallExternal(Machine& m, const Instruction& in);

// The operands of SUB, MUL and DIV, and of the library functions that
// convert "as for SUB": false when either is no integer, float or string
// (the result is invalid) or does not convert (the run stops with error 22).
bool NumberOperands(Machine& m, const ScriptValue& a, const ScriptValue& b, Number& x, Number& y);
// Below 0, 0 or above 0: exact for two integers, else in floating point.
int CompareNumbers(const Number& a, const Number& b);

}  // namespace wsc
