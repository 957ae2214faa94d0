#include "stack/whttp/url_split.h"

#include <cstring>

int SplitUrl(const char* uri, char* scheme, char* host, std::size_t hostRoom, std::uint16_t* port,
             const char** path) {
  const char* mark = std::strstr(uri, "://");
  if (mark == nullptr || mark == uri || mark - uri > 5) return 1;
  std::memcpy(scheme, uri, static_cast<std::size_t>(mark - uri));
  scheme[mark - uri] = '\0';

  const char* start = mark + 3;
  const std::size_t hostLength = std::strcspn(start, ":/?");
  if (hostLength == 0 || hostRoom == 0 || hostLength > hostRoom - 1) return 2;
  std::memcpy(host, start, hostLength);
  host[hostLength] = '\0';

  if (port != nullptr) *port = 0;
  if (path != nullptr) *path = nullptr;
  const char* at = start + hostLength;
  if (*at == '\0') return 0;
  if (*at == ':') {
    ++at;
    const std::size_t digits = std::strcspn(at, "/?");
    if (digits == 0 || digits > 5) return 3;
    unsigned long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      if (at[i] < '0' || at[i] > '9') return 3;
      value = value * 10 + static_cast<unsigned long>(at[i] - '0');
    }
    if (value == 0 || value > 65535) return 3;
    if (port != nullptr) *port = static_cast<std::uint16_t>(value);
    at += digits;
  }
  if (*at == '\0') return 0;
  if (path == nullptr) return 6;
  *path = at;
  return 0;
}

bool SanitizeUri(const char* uri, std::string* out) {
  out->clear();
  for (const char* p = uri; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ' ') {
      out->append("%20");
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  return true;
}
