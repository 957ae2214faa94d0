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

// ADD's rule, shared with ADD_ASG; false when the result is invalid.
bool AddValues(Machine& m, const ScriptValue& left, const ScriptValue& right, ScriptValue& result);

}  // namespace wsc
