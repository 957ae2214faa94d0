// One change of an edit's text, as those who keep something per position
// (the line layout) need it: where it began, how many UTF-16 units went
// out there and how many came in.
#pragma once

#include <algorithm>
#include <cstddef>

namespace platform {

struct EditChange {
  std::size_t start = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
};

// The one change that does what `first` and then `second` did: from the
// first changed position to the last, before and after.
inline EditChange Combine(const EditChange& first, const EditChange& second) {
  // The stretch either change touched, in the text between the two.
  const std::size_t from = std::min(first.start, second.start);
  const std::size_t to = std::max(first.start + first.inserted, second.start + second.removed);
  return EditChange{from, to - first.inserted + first.removed - from, to - second.removed + second.inserted - from};
}

}  // namespace platform
