#include "wmlscript/vm/library_call.h"

#include "wmlscript/vm/library_table.h"
#include "wmlscript/vm/operations.h"

namespace wsc {

void CallLibrary(Machine& m, uint32_t library, uint32_t function) {
  const Library* lib = library < kRuntimeLibraryCount ? GetLibrary(library) : nullptr;
  if (!lib || function >= lib->count) {
    SetError(*m.engine, kErrLibraryIndex);
    return;
  }
  Pool& pool = m.engine->pool;
  ScriptValue args[4];
  uint32_t argc = lib->functions[function].argCount;
  bool ok = BindArguments(m, args, argc);
  ScriptValue result;
  if (ok) {
    ValueSetInvalid(pool, result);
    LibCall call{m, pool, args, result};
    switch (library) {
      case kLibLang: CallLang(call, function); break;
      case kLibFloat: CallFloat(call, function); break;
      case kLibString: CallString(call, function); break;
      case kLibUrl: CallUrl(call, function); break;
      case kLibBrowser: CallBrowser(call, function); break;
      default: CallDialogs(call, function); break;
    }
    if (m.engine->error == 0) Push(m, result);
  }
  ValueClear(pool, result);
  for (ScriptValue& a : args) ValueClear(pool, a);
}

}  // namespace wsc
