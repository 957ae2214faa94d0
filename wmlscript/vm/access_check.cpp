#include "wmlscript/vm/access_check.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "base/url/normalised_path.h"
#include "base/url/url.h"
#include "base/url/url_host.h"

namespace wsc {

namespace {

struct HostPath {
  std::string host;  // lower case
  std::string path;  // as a server reads it
};

// Host and path of `url`, resolved against `base` when it is relative: the
// caller is the host the browser read in the address it loaded the page
// from, and an address it cannot read, or whose path servers read in two
// ways, is no caller's.
std::optional<HostPath> Read(std::string_view url, const Url* base) {
  Url read;
  if (base != nullptr) read = *base;
  if (!read.Set(url, base != nullptr)) return std::nullopt;
  std::optional<std::string> path = NormalisedPath(read.GetPart(UrlPart::Path));
  if (!path) return std::nullopt;
  HostPath out{read.GetPart(UrlPart::Host), std::move(*path)};
  for (char& c : out.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool DomainMatches(const std::string& host, std::string domain) {
  for (char& c : domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An address named in another spelling is that address, as in the caller's host.
  if (std::string address; ReadHost(domain, address) == HostReading::kRewritten) domain = address;
  if (domain.empty() || host == domain) return true;
  // An address has no parent domain: "0.0.21" names no part of 127.0.0.21.
  if (HostEndsInNumber(host)) return false;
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

bool AccessAllowed(const Unit& unit, const char* unitUrl, const char* caller) {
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
  if (!caller || !*caller) return false;
  // The call text names the unit's URL and, after "#", the call.
  std::string_view self(unitUrl ? unitUrl : "");
  Url script;
  if (!script.Set(self.substr(0, self.find('#')), false)) return false;
  const std::optional<HostPath> from = Read(caller, nullptr);
  const std::optional<HostPath> allowed = path ? Read(path, &script) : HostPath{"", "/"};
  if (!from || !allowed) return false;
  std::string allowedDomain = domain ? domain : script.GetPart(UrlPart::Host);
  return DomainMatches(from->host, allowedDomain) && PathMatches(from->path, allowed->path);
}

}  // namespace wsc
