// The standard libraries' names, numbers and argument counts, shared by the
// compiler (which resolves Lib.function calls) and the interpreter (which
// dispatches CALL_LIB by the same numbers).
#pragma once

#include <cstdint>

namespace wsc {

struct LibraryFunction {
  const char* name;
  uint8_t argCount;
};

struct Library {
  const char* name;
  const LibraryFunction* functions;
  uint32_t count;
};

enum LibraryIndex : uint32_t {
  kLibLang = 0,
  kLibFloat = 1,
  kLibString = 2,
  kLibUrl = 3,
  kLibBrowser = 4,
  kLibDialogs = 5,
  kLibConsole = 6,  // known to the compiler only
};

// Libraries 0 to 6, in number order.
const Library* GetLibrary(uint32_t index);
constexpr uint32_t kLibraryCount = 7;
constexpr uint32_t kRuntimeLibraryCount = 6;

// Library and function number of Lib.function; false when the pair is unknown.
bool FindLibraryFunction(const char* library, const char* function, uint32_t& libIndex, uint32_t& fnIndex);

}  // namespace wsc
