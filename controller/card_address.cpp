/*
 * Works out the current card's address as a script should see it: relative to the script's own URL
 * on the same server, whole otherwise. CurrentCardForScript parses both URLs and compares their
 * servers; RelativeCardAddress then drops the leading segments they share and climbs out of the
 * script's remaining directories.
 */
#include "controller/card_address.h"

#include <algorithm>

#include "base/text/ascii_no_case.h"
#include "base/url/url.h"

namespace {

// A URL without a scheme answers null for it.
bool EqualsNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return EqualsNoCaseAscii(a, b);
}

// "scheme:/", "/" and "host[:port]/": the segments of the server, whose
// case does not matter.
constexpr int kServerSegments = 3;

bool SameServer(const Url& a, const Url& b) {
  return EqualsNoCase(a.GetPart(UrlPart::Scheme), b.GetPart(UrlPart::Scheme)) &&
         EqualsNoCase(a.GetPart(UrlPart::Host), b.GetPart(UrlPart::Host)) &&
         std::string_view(a.GetPart(UrlPart::PortText)) == b.GetPart(UrlPart::PortText);
}

}  // namespace

std::string RelativeCardAddress(std::string_view page, std::string_view script) {
  std::size_t at = 0;
  for (int index = 0;; ++index) {
    const std::size_t slash = page.find('/', at);
    if (slash == std::string_view::npos) break;
    const std::size_t segment = slash - at + 1;
    // `at` never passes the script's end, so the subtraction cannot wrap.
    if (script.size() - at < segment) break;
    const std::string_view mine = page.substr(at, segment);
    const std::string_view theirs = script.substr(at, segment);
    if (index < kServerSegments ? !EqualsNoCaseAscii(mine, theirs) : mine != theirs) break;
    at += segment;
  }
  const std::string_view rest = script.substr(at);
  std::string result;
  for (std::size_t climbs = std::count(rest.begin(), rest.end(), '/'); climbs > 0; --climbs) result += "../";
  result += page.substr(at);
  return result;
}

std::string CurrentCardForScript(std::string_view pageUrl, std::string_view scriptUrl) {
  Url page;
  if (!page.Set(pageUrl, false)) return std::string();
  const std::string pageText = page.GetPart(UrlPart::Whole);
  Url script;
  if (!script.Set(scriptUrl, false) || !SameServer(script, page)) return pageText;
  return RelativeCardAddress(pageText, scriptUrl);
}
