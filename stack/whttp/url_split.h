// Splitting a request URI into the host, port and request target that the
// transport connects by and writes its request from.
#pragma once

#include <cstdint>
#include <string>

struct UriParts {
  std::string host;
  std::uint16_t port = 0;  // 0 when the URI names none
  std::string target;      // the path from "/" and "?" with the query when there is one
};

// The parts as the browser's reader of addresses finds them, so that the
// request line, the Host header and the proxy bypass name the host the
// client chose. False for a URI that reader refuses, of a scheme other than
// http and https, or with a host longer than 255 characters.
bool SplitUrl(const char* uri, UriParts* out);

// A URI made safe for a request line: false for any control character;
// blanks become "%20".
bool SanitizeUri(const char* uri, std::string* out);
