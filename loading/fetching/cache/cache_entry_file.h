// The layout of one cache entry file: expiry, URL, content type and code
// page lines, the response head ending in an empty line, then the body.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The header text as filed: trailing line ends removed (never its first
// character), then "\r\n"; nothing when fewer than two characters remain.
std::string FiledHeaders(std::string_view headers);

std::string FormatCacheEntry(std::uint32_t expiry, std::string_view url, std::string_view contentType,
                             std::int32_t codePage, std::string_view headers, const std::uint8_t* body,
                             std::uint32_t bodyLength);

struct ParsedCacheEntry {
  std::string contentType;
  std::int32_t codePage = 0;
  std::string headers;     // the header lines and the empty line that ends them
  std::size_t bodyOffset = 0;
};

enum class CacheEntryCheck { kFresh, kExpired, kDamaged };

// Checks the entry against the URL it is filed under and the current time.
CacheEntryCheck ParseCacheEntry(std::string_view file, std::string_view url, std::time_t now,
                                std::size_t maxHeaders, ParsedCacheEntry& out);

// The first two lines (expiry and URL) of an entry file's beginning; false
// when there are not two complete lines of at most 4095 characters.
bool ReadEntryUrl(std::string_view head, std::string& url);
