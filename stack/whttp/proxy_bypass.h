// Hosts and networks reached directly although a proxy is set.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "base/text/ascii_no_case.h"

class ProxyBypass {
 public:
  // 0 added (or already there), 3 a text with "/" that is no valid network.
  int Add(const char* text, std::uint32_t size);
  bool IsBypassed(const char* host) const;

 private:
  std::set<std::string, NoCaseAsciiLess> m_names;
  std::set<std::pair<std::uint32_t, std::uint32_t>> m_networks;  // address, mask (host order)
};
