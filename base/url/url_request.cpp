// What an http or https URL is sent as. Written from the parts rather than
// passed on as typed, so that the peer reads the host, port and path that
// decided where the request goes and which cookies and credentials it carries.
#include <string>

#include "base/url/url.h"

std::string Url::RequestTarget() const {
  const char* path = GetPart(UrlPart::Path);
  // A path read as a drive letter's (/C:/x gives C:/x) gets its slash back:
  // without it the path would run on from the host.
  std::string target = path[0] == '/' ? path : std::string("/") + path;
  if (parts_[kQuery] != kAbsent) target.append("?").append(GetPart(UrlPart::Query));
  return target;
}

std::string Url::AbsoluteUri() const {
  std::string uri = GetPart(UrlPart::Scheme) != nullptr ? GetPart(UrlPart::Scheme) : "";
  uri.append("://").append(GetPart(UrlPart::Host));
  if (parts_[kPortText] != kAbsent) uri.append(":").append(std::to_string(port_));
  return uri.append(RequestTarget());
}
