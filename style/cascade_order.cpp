#include "style/cascade_order.h"

void CascadeOrder::Split(std::uint32_t n, std::uint32_t reserved) {
  m_step = reserved > m_step ? 0 : m_step - reserved;
  if (n >= 2) m_step /= n;
}
