// Compiles the input as WMLScript source; a unit that compiles is loaded back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wmlscript/wsc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source(reinterpret_cast<const char*>(data), size);
  WscCompilerHandle h = WscCreateCompiler();
  const uint8_t* unit = nullptr;
  int32_t length = static_cast<int32_t>(source.size());
  const char* error = nullptr;
  if (length > 0 && WscCompile(h, source.c_str(), &unit, &length, &error) == 0) {
    wsc::Pool pool;
    wsc::Unit loaded;
    if (!wsc::LoadUnit(pool, unit, static_cast<size_t>(length), "u", 1, loaded)) __builtin_trap();
    wsc::ReleaseUnit(pool, loaded);
    wsc::PoolRelease(pool);
  }
  WscFreeCompiler(h);
  return 0;
}
