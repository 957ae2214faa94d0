// The text of "cache.idx": a line with the highest entry number handed out,
// then pairs of lines, a URL and its entry number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CacheIndexText {
  std::uint64_t highest = 0;
  std::vector<std::pair<std::string, std::uint64_t>> pairs;  // in file order, numbers above 0
};

// False for a damaged or cut-off file: a line 1 or number that is not
// decimal, a line longer than the index allows, or a last line without its
// line feed. `out` then holds the pairs read before the damage.
bool ParseCacheIndex(std::string_view text, CacheIndexText& out);

// "%020llu\n"
std::string EntryNumberLine(std::uint64_t number);

// Line 1 is the highest number in the index, or `handedOut` when higher: a
// number handed out whose entry is still being written is not handed out again.
std::string FormatCacheIndex(const std::map<std::string, std::uint64_t>& index, std::uint64_t handedOut = 0);
