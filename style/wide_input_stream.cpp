#include "style/wide_input_stream.h"

#include <algorithm>

std::size_t WideTextStream::Read(char16_t* buffer, std::size_t capacity) {
  std::size_t count = std::min(capacity, m_text.size() - m_position);
  std::copy_n(m_text.data() + m_position, count, buffer);
  m_position += count;
  return count;
}
