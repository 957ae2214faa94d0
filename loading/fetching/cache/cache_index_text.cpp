/*
 * Converts the cache index between memory and text: a line with the highest number, then a URL
 * line and a number line for each entry. Every line must end in a line feed, so a text cut off
 * within a line is rejected.
 */
#include "loading/fetching/cache/cache_index_text.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::size_t kMaxNumberLine = 23;
constexpr std::size_t kMaxUrlLine = 4095;

// The next line without its line feed and trailing carriage returns; false at
// the end or for a line that lacks its line feed.
bool NextLine(std::string_view& rest, std::string_view& line) {
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool ParseNumber(std::string_view line, std::uint64_t& number) {
  // The limit leaves room for the 20 digits EntryNumberLine writes; a value beyond 64 bits still
  // fails in from_chars.
  if (line.empty() || line.size() > kMaxNumberLine) return false;
  auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
  return error == std::errc() && end == line.data() + line.size();
}

}  // namespace

bool ParseCacheIndex(std::string_view text, CacheIndexText& out) {
  // Cleared first, but a failure further on leaves the pairs read so far in place.
  out = CacheIndexText();
  std::string_view line;
  if (!NextLine(text, line) || !ParseNumber(line, out.highest)) return false;
  while (!text.empty()) {
    std::string_view url;
    std::string_view numberLine;
    std::uint64_t number = 0;
    if (!NextLine(text, url) || url.size() > kMaxUrlLine || !NextLine(text, numberLine) ||
        !ParseNumber(numberLine, number)) {
      return false;
    }
    // A pair numbered zero is read and checked but not kept.
    if (number > 0) out.pairs.emplace_back(std::string(url), number);
  }
  return true;
}

std::string EntryNumberLine(std::uint64_t number) {
  char line[32];
  // Twenty digits hold the largest 64-bit value, so each number line has the same length: 7
  // becomes 00000000000000000007.
  std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(number));
  return line;
}

std::string FormatCacheIndex(const std::map<std::string, std::uint64_t>& index, std::uint64_t handedOut) {
  std::uint64_t highest = handedOut;
  std::string pairs;
  for (const auto& [url, number] : index) {
    pairs += url + '\n' + EntryNumberLine(number);
    // The first line never falls below a number in use: 5 handed out with entries 3 and 8 gives 8.
    if (number > highest) highest = number;
  }
  return EntryNumberLine(highest) + pairs;
}
