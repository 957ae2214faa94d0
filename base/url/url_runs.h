// Where a run of URL text ends: at the first of a few stop characters.
#pragma once

#include <cstddef>
#include <string_view>

// The first of `stops` in `text` at or after `from`, or the text's end. The
// stops are a handful of characters, compared in place for each character.
inline std::size_t RunEnd(std::string_view text, std::size_t from, std::string_view stops) {
  for (std::size_t i = from; i < text.size(); ++i) {
    for (const char stop : stops) {
      if (text[i] == stop) return i;
    }
  }
  return text.size();
}
