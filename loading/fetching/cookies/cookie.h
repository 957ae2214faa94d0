// One HTTP cookie and the jar's order over cookies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Cookie {
  std::string name;
  std::string value;  // as received, quotes included
  std::string comment;
  std::string path;  // starts with "/", no trailing "/" unless it is "/"
  bool pathGiven = false;
  std::string domain;  // ".example.com" when given, else the request's host
  bool domainGiven = false;
  bool secure = false;
  std::int32_t expiry = 0;  // seconds since 1970; 0 = session cookie
  std::uint8_t version = 0;
  // Kept by the jar: the order in which cookies were filed (greater is
  // newer) and the registrable domain whose share of the jar this one counts in.
  std::uint64_t sequence = 0;
  std::string group;

  bool IsExpired(std::int64_t now) const { return expiry != 0 && expiry < now; }
};

// The key is (path, domain, name): longer and greater paths first, then
// domains compared from their ends (longer first), then names ascending
// without regard to case. Two cookies with equal keys are the same cookie.
struct CookieOrder {
  bool operator()(const Cookie& a, const Cookie& b) const;
};
