#include "base/text/ascii_no_case.h"
#include "loading/fetching/cookies/cookie.h"

namespace {

// Greater first, compared from the last character; a tail of the other sorts after it.
int CompareDomains(std::string_view a, std::string_view b) {
  std::size_t i = a.size();
  std::size_t j = b.size();
  while (i > 0 && j > 0) {
    signed char x = static_cast<signed char>(a[--i]);
    signed char y = static_cast<signed char>(b[--j]);
    if (x != y) return x > y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() > b.size() ? -1 : 1;
}

}  // namespace

bool CookieOrder::operator()(const Cookie& a, const Cookie& b) const {
  int path = a.path.compare(b.path);
  if (path != 0) return path > 0;
  int domain = CompareDomains(a.domain, b.domain);
  if (domain != 0) return domain < 0;
  return CompareNoCaseAscii(a.name, b.name) < 0;
}
