// The compiler half of the engine's function interface.
#include <cstring>
#include <new>

#include "wmlscript/compiler/compiler.h"
#include "wmlscript/wsc.h"

using namespace wsc;

WscCompilerHandle WscCreateCompiler() {
  WscCompilerHandle h = new (std::nothrow) WscCompiler();
  if (h) h->magic = kWscCompilerMagic;
  return h;
}

void WscFreeCompiler(WscCompilerHandle& h) {
  if (!h || h->magic != kWscCompilerMagic) return;
  PoolRelease(h->pool);
  h->magic = 0;
  delete h;
  h = nullptr;
}

int WscCompile(WscCompilerHandle h, const char* source, const uint8_t** unit, int32_t* length,
               const char** errorText) {
  if (unit) *unit = nullptr;
  if (!h || h->magic != kWscCompilerMagic) {
    if (length) *length = 0;
    if (errorText) *errorText = "Invalid Compiler handle";
    return -2;
  }
  size_t size = length && *length >= 1 ? static_cast<size_t>(*length) : (source ? std::strlen(source) : 0);
  CompileResult r;
  try {
    r = CompileSource(source ? source : "", size);
  } catch (const std::bad_alloc&) {
    // The compiler's tables could not grow: no unit, and the handle stays usable.
    r = CompileResult{};
    r.message = kMsgInternal;
    r.text = CompilerMessageText(kMsgInternal);
  }
  h->errorCode = r.message;
  BufRelease(h->pool, h->output);
  PoolFreeBlock(h->pool, h->errorText);
  if (r.message != 0) {
    StrCopy(h->pool, h->errorText, r.text.c_str());
    if (length) *length = 0;
    if (errorText) *errorText = h->errorText ? h->errorText : "";
    return r.message;
  }
  BufSet(h->pool, h->output, r.unit.data(), static_cast<uint32_t>(r.unit.size()));
  if (unit) *unit = h->output.bytes;
  if (length) *length = static_cast<int32_t>(h->output.size);
  if (errorText) *errorText = nullptr;
  return 0;
}
