// The decoded pixels the pictures of one page may hold together: their
// frames, animation frames included, and the buffers they are drawn
// through. A picture that would pass it is not decoded, and its box shows
// the alternative text; a page of many large pictures thus stays within a
// known amount of memory however small its files are.
#pragma once

#include <cstdint>

class PictureBudget {
 public:
  // 256 MB of pixels at four bytes each: four of the largest pictures.
  static constexpr std::uint64_t kPagePixels = 64ull << 20;

  // Takes `pixels` from the budget; false, taking nothing, when they do
  // not fit in what is left.
  bool Take(std::uint64_t pixels);
  // Gives back pixels taken before.
  void Give(std::uint64_t pixels);
  std::uint64_t Used() const { return m_used; }

 private:
  std::uint64_t m_used = 0;
};
