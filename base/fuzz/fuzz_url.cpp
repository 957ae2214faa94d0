// URL parsing and resolution over outside input: the first line is parsed
// as the base, the second resolved against it, the rest appended as a query.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t first = input.find('\n');
  std::string_view base = input.substr(0, first);
  std::string_view reference = first == input.npos ? std::string_view() : input.substr(first + 1);
  std::size_t second = reference.find('\n');
  std::string_view query = second == reference.npos ? std::string_view() : reference.substr(second + 1);
  reference = reference.substr(0, second);

  Url url;
  url.Set(base, false);
  url.Resolve(reference, true);
  Url copy(url);
  copy.AppendQuery(query);
  for (int part = 0; part <= 7; ++part) {
    const char* text = copy.GetPart(part);
    if (text != nullptr) {
      volatile char sink = text[0];
      (void)sink;
    }
  }
  return 0;
}
