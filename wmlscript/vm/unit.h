// The compiled unit record and its loader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wmlscript/vm/pool.h"
#include "wmlscript/vm/script_value.h"

namespace wsc {

enum ConstantType : uint8_t {
  kConstInt8 = 0,
  kConstInt16 = 1,
  kConstInt32 = 2,
  kConstFloat32 = 3,
  kConstUtf8 = 4,
  kConstEmpty = 5,
  kConstString = 6,
  kConstInvalid = 7,
};

enum PragmaType : uint8_t {
  kPragmaAccessDomain = 0,
  kPragmaAccessPath = 1,
  kPragmaUserAgent = 2,
  kPragmaUserAgentScheme = 3,
};

struct Pragma {
  uint8_t type;
  uint16_t index[3];
};

struct FunctionName {
  uint8_t index;
  PStr name;
};

struct Function {
  uint8_t argCount;
  uint8_t localCount;
  uint32_t codeSize;
  uint8_t* code;
  ScriptValue* vars;  // argCount + localCount, made when the unit joins the machine
};

struct Unit {
  PStr name;
  PStr version;
  uint32_t constantCount;
  uint8_t* constantTypes;
  ScriptValue* constants;  // tagged as LOAD_CONST pushes them
  int charsetFlag;
  uint32_t charset;
  uint32_t pragmaCount;
  Pragma* pragmas;
  uint32_t nameCount;
  FunctionName* names;
  uint32_t functionCount;
  Function* functions;
};

// 1 loaded, 0 rejected (any field that runs past the bytes, or a constant type above 7).
int LoadUnit(Pool& pool, const uint8_t* bytes, size_t size, const char* name, int charsetFlag, Unit& unit);
int MakeUnitVariables(Pool& pool, Unit& unit);
void ReleaseUnit(Pool& pool, Unit& unit);
// Index of the function called `name` (compared up to a "(") or -1.
int FindFunctionByName(const Unit& unit, const char* name);

}  // namespace wsc
