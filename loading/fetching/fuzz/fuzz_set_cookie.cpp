// Set-Cookie values and response header texts as a server may send them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/http/header_lookup.h"
#include "loading/fetching/cookies/cookie_jar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Cut at the first NUL, as SetCookie takes a C string: "a=b\0c" gives "a=b". The header parsers
  // below get the uncut text.
  const std::string header = text.substr(0, text.find('\0'));
  // A new jar for each input, so no result depends on earlier ones.
  CookieJar jar;
  jar.SetCookie(header.c_str(), "m.example.com", "/a/b/c.wml");
  jar.GetCookieHeader("m.example.com", "/a/b/c.wml", true);
  FindHeaderValue(text, "set-cookie");
  FindHeaderParameter(text, "charset");
  ParseStatusLine(text);
  HasDirective(text, "no-store");
  return 0;
}
