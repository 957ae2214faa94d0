// The numbering of style sheets for the cascade: a sheet takes `order`, and
// the sheets it imports share the range of width `step` after it.
#pragma once

#include <cstdint>

class CascadeOrder {
 public:
  CascadeOrder() = default;
  CascadeOrder(std::uint32_t order, std::uint32_t step) : m_order(order), m_step(step) {}
  CascadeOrder(const CascadeOrder&) = default;
  CascadeOrder& operator=(const CascadeOrder&) = default;
  virtual ~CascadeOrder() = default;

  // Takes `reserved` numbers off the range (never below 0), then shares what
  // is left among `n` sheets when there are two or more.
  void Split(std::uint32_t n, std::uint32_t reserved);

  std::uint32_t m_order = 0;
  std::uint32_t m_step = 0;
};
