/*
 * Splits a request URI with the shared Url class and escapes one for a request line; StartRequest
 * runs SanitizeUri first and splits its result.
 */
#include "stack/whttp/url_split.h"

#include "base/url/url.h"

namespace {

constexpr std::size_t kMaxHostLength = 255;

}  // namespace

bool SplitUrl(const char* uri, UriParts* out) {
  Url url;
  if (!url.Parse(uri) || (url.Scheme() != UrlScheme::Http && url.Scheme() != UrlScheme::Https)) return false;
  out->host = url.GetPart(UrlPart::Host);
  if (out->host.size() > kMaxHostLength) return false;
  out->port = *url.GetPart(UrlPart::PortText) != '\0' ? url.Port() : 0;
  out->target = url.RequestTarget();
  return true;
}

bool SanitizeUri(const char* uri, std::string* out) {
  out->clear();
  for (const char* p = uri; *p != '\0'; ++p) {
    // Unsigned, so that bytes from 0x80 up are not taken for control characters.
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
