// The layout state of a page's floats: the band available to the box
// being laid out and the float areas. One per document.
#pragma once

#include <cstdint>
#include <vector>

struct FloatArea {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint8_t onLeft = 0;
};

class FloatContext {
 public:
  struct Band {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  };

  Band m_band;
  std::int32_t m_pendingBottomMargin = 0;
  std::vector<FloatArea> m_floatAreas;  // sorted by bottom edge
  std::uint8_t m_measuring = 0;
};
