// Feeds arbitrary bytes to the soft-key bar resource reader: it must answer
// a resource or an error and never read past the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/shellbar/bar_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::BarResource resource;
  std::string error;
  platform::ParseBarResource(data, size, resource, &error);
  return 0;
}
