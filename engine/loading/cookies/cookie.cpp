/*
 * Defines the order in which cookies are sorted and when two count as the same: equal path and
 * domain, and names equal apart from ASCII case. Path decides first, then domain, then name.
 */
#include "engine/loading/cookies/cookie.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Greater first, compared from the last character; a tail of the other sorts after it.
int CompareDomains(std::string_view a, std::string_view b) {
  std::size_t i = a.size();
  std::size_t j = b.size();
  while (i > 0 && j > 0) {
    // Signed comparison makes bytes from 0x80 up negative, so they sort after ASCII here.
    signed char x = static_cast<signed char>(a[--i]);
    signed char y = static_cast<signed char>(b[--j]);
    if (x != y) return x > y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // "m.example.com" comes before ".example.com": the shared tail is equal and the longer one wins.
  return a.size() > b.size() ? -1 : 1;
}

}  // namespace

int CompareNamesNoCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(Lower(a[i]));
    unsigned char y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool CookieOrder::operator()(const Cookie& a, const Cookie& b) const {
  int path = a.path.compare(b.path);
  // Descending order puts a longer path before its own prefix, "/a/b" before "/a", so the more
  // specific cookie comes first.
  if (path != 0) return path > 0;
  int domain = CompareDomains(a.domain, b.domain);
  if (domain != 0) return domain < 0;
  return CompareNamesNoCase(a.name, b.name) < 0;
}
