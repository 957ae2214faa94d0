/*
 * Writes and reads a cache entry as text lines followed by the raw body. Formatting and parsing
 * must agree on the line order, and the empty line after the headers marks where the body starts.
 * Parsing takes lines off the front of a view and copies out only the content type and headers,
 * leaving the body to be found by its offset.
 */
#include "loading/fetching/cache/cache_entry_file.h"

#include <charconv>

namespace {

constexpr std::size_t kMaxLine = 4095;

// A line with its line feed removed; false when there is none.
bool TakeLine(std::string_view& rest, std::string_view& line) {
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

template <typename Number>
bool ParseDecimal(std::string_view text, Number& value) {
  // The whole line must be digits that fit the type: "12\r" fails because parsing stops before the
  // end.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::string FiledHeaders(std::string_view headers) {
  while (headers.size() > 1 && (headers.back() == '\r' || headers.back() == '\n')) headers.remove_suffix(1);
  // A bare "\r\n" shrinks to one character and so files nothing.
  if (headers.size() < 2) return {};
  return std::string(headers) + "\r\n";
}

std::string FormatCacheEntry(std::uint32_t expiry, std::string_view url, std::string_view contentType,
                             std::int32_t codePage, std::string_view headers, const std::uint8_t* body,
                             std::uint32_t bodyLength) {
  std::string file = std::to_string(expiry) + '\n';
  file.append(url).append("\n").append(contentType).append("\n");
  file += std::to_string(codePage) + '\n';
  file += FiledHeaders(headers);
  // Written even without headers, since ParseCacheEntry reads on until it meets this line.
  file += "\r\n";
  if (body != nullptr && bodyLength > 0) file.append(reinterpret_cast<const char*>(body), bodyLength);
  return file;
}

CacheEntryCheck ParseCacheEntry(std::string_view file, std::string_view url, std::time_t now,
                                std::size_t maxHeaders, ParsedCacheEntry& out) {
  const std::size_t size = file.size();
  std::string_view line;
  std::uint32_t expiry = 0;
  if (!TakeLine(file, line) || !ParseDecimal(line, expiry)) return CacheEntryCheck::kDamaged;
  // An entry that expires exactly now is still fresh. This comes before the URL comparison, so an
  // expired entry reports kExpired whatever its URL.
  if (static_cast<std::time_t>(expiry) < now) return CacheEntryCheck::kExpired;
  if (!TakeLine(file, line) || line != url) return CacheEntryCheck::kDamaged;
  if (!TakeLine(file, line)) return CacheEntryCheck::kDamaged;
  // From here on a damaged entry can leave the output partly filled, so use it only after kFresh.
  out.contentType.assign(line);
  if (!TakeLine(file, line) || !ParseDecimal(line, out.codePage)) return CacheEntryCheck::kDamaged;
  out.headers.clear();
  for (;;) {
    std::string_view before = file;
    if (!TakeLine(file, line)) return CacheEntryCheck::kDamaged;
    // Includes the line feed, so line ends and the closing empty line count towards maxHeaders.
    std::string_view whole = before.substr(0, line.size() + 1);
    if (out.headers.size() + whole.size() > maxHeaders) return CacheEntryCheck::kDamaged;
    out.headers.append(whole);
    if (line.empty() || line.front() == '\r') break;
  }
  // What was consumed is the offset: of 100 bytes with 60 left, the body starts at 40.
  out.bodyOffset = size - file.size();
  return CacheEntryCheck::kFresh;
}

bool ReadEntryUrl(std::string_view head, std::string& url) {
  std::string_view expiry;
  std::string_view line;
  if (!TakeLine(head, expiry) || expiry.size() > kMaxLine || !TakeLine(head, line) || line.size() > kMaxLine) {
    return false;
  }
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  url.assign(line);
  return true;
}
