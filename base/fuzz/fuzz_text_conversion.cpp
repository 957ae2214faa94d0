// Narrow to wide conversion with reference decoding over outside input; the
// first two bytes choose the code page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text/text_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static constexpr UINT kCodePages[] = {0, 65001, 1252, 1251, 932, 936, 950, 28591, 20127, 12345};
  UINT codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
  bool decode = (data[1] & 1) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  WideString wide = NarrowToWide(text, codePage, decode);
  WideToNarrow(wide, codePage);
  CollapseWhitespace(wide, (data[1] & 2) != 0);
  return 0;
}
