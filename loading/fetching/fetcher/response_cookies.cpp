#include "loading/fetching/fetcher/response_cookies.h"

#include "base/http/header_lookup.h"
#include "base/url/url.h"
#include "loading/fetching/cookies/cookie_jar.h"

void FileResponseCookies(CookieJar& jar, const char* headers, const Url& url) {
  if (headers == nullptr || *headers == 0) return;
  const char* host = url.GetPart(UrlPart::Host);
  const char* path = url.GetPart(UrlPart::Path);
  if (host == nullptr || *host == 0) return;
  std::size_t from = 0;
  for (;;) {
    std::size_t end = 0;
    auto value = FindHeaderValue(headers, "set-cookie", from, &end);
    if (!value) break;
    jar.SetCookie(value->c_str(), host, path);
    from = end;
  }
  // Saved as they come, and not at the program's end: a change saved that
  // late would undo what other programs of the device changed meanwhile.
  jar.SaveChanges();
}
