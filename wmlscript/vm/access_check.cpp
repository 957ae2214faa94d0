#include "wmlscript/vm/access_check.h"

#include <cctype>
#include <string>
#include <string_view>

namespace wsc {

namespace {

struct HostPath {
  std::string host;
  std::string path;  // always begins with "/"
};

// Host and path of an absolute URL; relative references are taken against `base`.
HostPath Split(std::string_view url, const HostPath* base) {
  HostPath out;
  size_t end = url.find_first_of("?#");
  if (end != std::string_view::npos) url = url.substr(0, end);
  size_t scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    std::string_view rest = url.substr(scheme + 3);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    authority = authority.substr(0, authority.find(':'));
    for (char c : authority) out.host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    return out;
  }
  if (base) out.host = base->host;
  if (!url.empty() && url[0] == '/') {
    out.path = std::string(url);
  } else {
    std::string dir = base ? base->path.substr(0, base->path.rfind('/') + 1) : "/";
    out.path = dir + std::string(url);
  }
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
  std::string_view self(unitUrl ? unitUrl : "");
  self = self.substr(0, self.find('#'));
  HostPath script = Split(self, nullptr);
  HostPath from = Split(referer, &script);
  std::string allowedDomain = domain ? domain : script.host;
  std::string allowedPath = path ? Normalise(Split(path, &script).path) : "/";
  return DomainMatches(from.host, allowedDomain) && PathMatches(Normalise(from.path), allowedPath);
}

}  // namespace wsc
