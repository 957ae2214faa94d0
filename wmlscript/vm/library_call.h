// What a library function sees: its popped arguments and the result slot.
#pragma once

#include "wmlscript/vm/machine.h"
#include "wmlscript/vm/operations.h"

namespace wsc {

struct LibCall {
  Machine& m;
  Pool& pool;
  ScriptValue* args;  // in call order
  ScriptValue& result;
};

inline const char* TextOf(const ScriptValue& v) {
  const char* t = ValueText(v);
  return t ? t : "";
}
// A string result; the empty text is the empty-string kind.
inline void SetStringResult(LibCall& c, const char* text, size_t len) {
  ValueSet(c.pool, c.result, len ? kTagString : kTagEmpty, text, len);
}
inline void SetStringResult(LibCall& c, const char* text) { SetStringResult(c, text, StrLen(text)); }

void CallLang(LibCall& c, uint32_t function);
void CallFloat(LibCall& c, uint32_t function);
void CallString(LibCall& c, uint32_t function);
void CallUrl(LibCall& c, uint32_t function);
void CallBrowser(LibCall& c, uint32_t function);
void CallDialogs(LibCall& c, uint32_t function);

}  // namespace wsc
