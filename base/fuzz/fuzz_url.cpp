// URL parsing and resolution over outside input: the first line is parsed
// as the base, the second resolved against it, the rest appended as a query.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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
  // What a proxy or a gateway is sent, when it reads at all (else it is
  // not sent), reads back to the host, port and target that were read.
  if ((copy.Scheme() == UrlScheme::Http || copy.Scheme() == UrlScheme::Https) && copy.GetPart(UrlPart::Scheme)) {
    const std::string sent = copy.AbsoluteUri();
    Url read;
    if (read.Set(sent, false) &&
        (std::strcmp(read.GetPart(UrlPart::Host), copy.GetPart(UrlPart::Host)) != 0 || read.Port() != copy.Port() ||
         read.RequestTarget() != copy.RequestTarget() || read.AbsoluteUri() != sent)) {
      __builtin_trap();
    }
  }
  return 0;
}
