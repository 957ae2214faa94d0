// Splits one Set-Cookie header value into its cookies and their attributes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ParsedCookie {
  std::string name;
  std::string value;
  // Attributes with a meaning, present or not; `secure` has the value "true".
  struct Attribute {
    bool present = false;
    std::string value;
  };
  Attribute version, maxAge, expires, path, domain, secure, comment;
};

// Cookies in header order. Parsing stops at the first invalid cookie; the
// ones before it are returned.
std::vector<ParsedCookie> ParseSetCookie(std::string_view header);
