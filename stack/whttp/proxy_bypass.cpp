/*
 * Keeps the list of hosts that skip the proxy and answers whether a host is on it. Add sorts an
 * entry by its form: text with a slash becomes a network, a bare IPv4 address becomes a network of
 * one host, and other text is kept as a name. IsBypassed tries the names first and reads the host
 * as an address when no name matched. Both directions use ParseAddress, so entries and hosts
 * follow the same number format.
 */
#include "stack/whttp/proxy_bypass.h"

#include <cstdlib>
#include <cstring>

namespace {

// A dotted IPv4 address other than 0.0.0.0 and 255.255.255.255.
bool ParseAddress(const std::string& text, std::uint32_t* address, bool allowAll = false) {
  std::uint32_t value = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    std::size_t from = at;
    unsigned number = 0;
    // The limit of three digits keeps number at 999 or less, so it cannot overflow before the
    // check against 255.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 3) {
      number = number * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
    }
    if (at == from || number > 255) return false;
    value = (value << 8) | number;
  }
  if (at != text.size()) return false;
  if (!allowAll && (value == 0 || value == 0xFFFFFFFFu)) return false;
  *address = value;
  return true;
}

}  // namespace

int ProxyBypass::Add(const char* text, std::uint32_t size) {
  // Size 0 means zero-terminated text; otherwise the text ends at size or at an earlier zero byte.
  const std::string entry = size == 0 ? std::string(text) : std::string(text, strnlen(text, size));
  const std::size_t slash = entry.find('/');
  std::uint32_t address = 0;
  if (slash == std::string::npos) {
    if (ParseAddress(entry, &address)) {
      m_networks.insert({address, 0xFFFFFFFFu});
    } else {
      m_names.insert(entry);
    }
    return 0;
  }
  if (!ParseAddress(entry.substr(0, slash), &address)) return 3;
  const std::string rest = entry.substr(slash + 1);
  std::uint32_t mask = 0;
  if (rest.find('.') != std::string::npos) {
    if (!ParseAddress(rest, &mask, true)) return 3;
  } else {
    if (rest.empty() || rest.size() > 2 || rest.find_first_not_of("0123456789") != std::string::npos) return 3;
    const int bits = std::atoi(rest.c_str());
    if (bits < 1 || bits > 32) return 3;
    // A shift by 32 is undefined, so /32 has its own case; /8 gives ~0x00FFFFFF = 0xFF000000.
    mask = bits == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> bits);
  }
  if ((address & ~mask) != 0) return 3;
  m_networks.insert({address, mask});
  return 0;
}

bool ProxyBypass::IsBypassed(const char* host) const {
  std::string_view hostName(host);
  // One trailing dot (the root of the names) names the same host.
  if (hostName.ends_with('.')) hostName.remove_suffix(1);
  for (const std::string& name : m_names) {
    if (name[0] == '.') {
      if (hostName.size() >= name.size() && EqualsNoCaseAscii(hostName.substr(hostName.size() - name.size()), name)) {
        return true;
      }
    } else if (EqualsNoCaseAscii(hostName, name)) {
      return true;
    }
  }
  std::uint32_t address = 0;
  if (!ParseAddress(std::string(hostName), &address)) return false;
  for (const auto& [network, mask] : m_networks) {
    if ((address & mask) == network) return true;
  }
  return false;
}
