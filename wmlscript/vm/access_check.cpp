#include "wmlscript/vm/access_check.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "base/url/url.h"

namespace wsc {

namespace {

struct HostPath {
  std::string host;  // lower case
  std::string path;
};

// Host and path of `reference` resolved against `base`, as the browser reads
// the address: the caller is the host the browser loaded its page from, and
// an address it cannot read is no caller's.
std::optional<HostPath> Read(std::string_view reference, const Url& base) {
  Url url(base);
  if (!url.Set(reference, true)) return std::nullopt;
  HostPath out{url.GetPart(UrlPart::Host), url.GetPart(UrlPart::Path)};
  for (char& c : out.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Path elements without "." and with ".." applied.
std::string Normalise(const std::string& path) {
  std::string out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    if (seg == "..") {
      size_t cut = out.rfind('/');
      out.erase(cut == std::string::npos ? 0 : cut);
    } else if (!seg.empty() && seg != ".") {
      out += "/" + seg;
    }
    i = j + 1;
  }
  return out.empty() ? "/" : out;
}

bool DomainMatches(const std::string& host, std::string domain) {
  for (char& c : domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (domain.empty() || host == domain) return true;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& path, const std::string& prefix) {
  if (prefix == "/") return true;
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

const char* ConstantText(const Unit& unit, uint16_t index) {
  if (index >= unit.constantCount) return nullptr;
  const char* t = ValueText(unit.constants[index]);
  return t ? t : "";
}

}  // namespace

bool HasAccessPragmas(const Unit& unit) {
  for (uint32_t i = 0; i < unit.pragmaCount; ++i)
    if (unit.pragmas[i].type == kPragmaAccessDomain || unit.pragmas[i].type == kPragmaAccessPath) return true;
  return false;
}

bool AccessAllowed(const Unit& unit, const char* unitUrl, const char* referer) {
  const char* domain = nullptr;
  const char* path = nullptr;
  bool declared = false;
  for (uint32_t i = 0; i < unit.pragmaCount; ++i) {
    const Pragma& p = unit.pragmas[i];
    if (p.type == kPragmaAccessDomain) {
      declared = true;
      domain = ConstantText(unit, p.index[0]);
      if (!domain) return false;  // a pragma naming no constant protects everything
    } else if (p.type == kPragmaAccessPath) {
      declared = true;
      path = ConstantText(unit, p.index[0]);
      if (!path) return false;
    }
  }
  if (!declared) return true;
  if (!referer || !*referer) return false;
  // The call text names the unit's URL and, after "#", the call.
  std::string_view self(unitUrl ? unitUrl : "");
  Url script;
  if (!script.Set(self.substr(0, self.find('#')), false)) return false;
  const std::optional<HostPath> from = Read(referer, script);
  const std::optional<HostPath> allowed = path ? Read(path, script) : HostPath{"", "/"};
  if (!from || !allowed) return false;
  std::string allowedDomain = domain ? domain : script.GetPart(UrlPart::Host);
  return DomainMatches(from->host, allowedDomain) && PathMatches(Normalise(from->path), Normalise(allowed->path));
}

}  // namespace wsc
