#include "render/float_context.h"

#include <algorithm>

void FloatContext::Reset(std::int32_t viewWidth, std::int32_t viewHeight) {
  m_band = Band{0, 0, viewWidth, viewHeight};
  m_pendingBottomMargin = 0;
  m_floatAreas.clear();
  m_measuring = 0;
}

Band FloatContext::FindBand(std::int32_t width) const {
  std::int32_t left = m_band.left;
  std::int32_t right = m_band.right;
  std::int32_t top = m_band.top;
  const std::int32_t bottom = std::max(m_band.bottom, top);
  auto candidate = std::lower_bound(m_floatAreas.begin(), m_floatAreas.end(), bottom,
                                    [](const FloatArea& area, std::int32_t value) { return area.bottom < value; });
  while (candidate != m_floatAreas.end()) {
    for (const FloatArea& area : m_floatAreas) {
      if (area.top <= top && top < area.bottom) {
        if (area.onLeft) left = std::max(left, area.right);
        else right = std::min(right, area.left);
      }
    }
    if (right - left >= width) break;
    left = m_band.left;
    right = m_band.right;
    top = candidate->bottom;
    ++candidate;
  }
  return Band{left, top, right, top};
}
