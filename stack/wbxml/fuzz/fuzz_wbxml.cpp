// Decodes arbitrary bytes as WBXML into a small and a large output buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stack/wbxml/wbxml_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  static std::vector<char> out(1 << 20);
  for (uint32_t capacity : {64u, static_cast<uint32_t>(out.size())}) {
    uint32_t length = capacity;
    int32_t charset = 0;
    DecodeWbxml(data, static_cast<uint32_t>(size), out.data(), &length, &charset);
    if (length > capacity) __builtin_trap();
  }
  return 0;
}
