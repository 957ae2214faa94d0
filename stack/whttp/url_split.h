// Splitting a request URI into scheme, host, port and path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 0 on success; 1 bad scheme, 2 bad host, 3 bad port, 6 a path the caller
// did not want. `path` points into `uri` (null when the URI has none).
int SplitUrl(const char* uri, char* scheme, char* host, std::size_t hostRoom, std::uint16_t* port,
             const char** path);

// A URI made safe for a request line: false for any control character;
// blanks become "%20".
bool SanitizeUri(const char* uri, std::string* out);
