#include "render/text_fragment_list.h"

#include <algorithm>

void TextFragmentList::Assign(std::size_t count) {
  if (count != m_count) {
    Release();
    if (count > 1) {
      TextFragment* heap = new TextFragment[count];
      std::memcpy(m_storage.heap, &heap, sizeof heap);
    }
    m_count = static_cast<std::uint32_t>(count);
  }
  std::fill(begin(), end(), TextFragment{});
}

void TextFragmentList::Release() {
  if (OnHeap()) delete[] Heap();
  m_count = 0;
}
