#include "render/image/picture_budget.h"

#include <algorithm>

bool PictureBudget::Take(std::uint64_t pixels) {
  if (pixels > kPagePixels - m_used) return false;
  m_used += pixels;
  return true;
}

void PictureBudget::Give(std::uint64_t pixels) { m_used -= std::min(pixels, m_used); }
