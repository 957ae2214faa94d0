// The fragments of one text box, one for each line its text stands on. A
// page holds hundreds of thousands of text boxes and most of them stand on
// a single line (a heading, a price, a link, a cell): that fragment lives in
// place, and a longer list takes exactly its length from the heap. The list
// keeps four-byte alignment so that the box packs it among its 32-bit
// fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

struct TextFragment {
  std::int32_t start = 0;   // first character
  std::int32_t length = 0;  // characters
  std::int32_t width = 0;   // pixels
  int line = -1;            // index in the containing block's lines; -1: on none
};

class TextFragmentList {
 public:
  TextFragmentList() = default;
  ~TextFragmentList() { Release(); }
  TextFragmentList(const TextFragmentList&) = delete;
  TextFragmentList& operator=(const TextFragmentList&) = delete;

  // Makes room for exactly `count` fragments, each reset; storage of the
  // same length is kept (a relayout splits the same text again).
  void Assign(std::size_t count);

  std::span<TextFragment> All() { return {Data(), Size()}; }
  std::span<const TextFragment> All() const { return {Data(), Size()}; }
  std::size_t Size() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  TextFragment& operator[](std::size_t index) { return Data()[index]; }
  const TextFragment& operator[](std::size_t index) const { return Data()[index]; }
  TextFragment& Front() { return Data()[0]; }
  const TextFragment& Front() const { return Data()[0]; }
  TextFragment& Back() { return Data()[m_count - 1]; }
  const TextFragment& Back() const { return Data()[m_count - 1]; }
  TextFragment* begin() { return Data(); }
  TextFragment* end() { return Data() + m_count; }
  const TextFragment* begin() const { return Data(); }
  const TextFragment* end() const { return Data() + m_count; }

 private:
  bool OnHeap() const { return m_count > 1; }
  TextFragment* Heap() const {
    TextFragment* heap;
    std::memcpy(&heap, m_storage.heap, sizeof heap);
    return heap;
  }
  TextFragment* Data() { return OnHeap() ? Heap() : &m_storage.one; }
  const TextFragment* Data() const { return OnHeap() ? Heap() : &m_storage.one; }
  void Release();

  // The pointer is kept as bytes: a pointer member would give the list
  // eight-byte alignment and the box four bytes of padding.
  union Storage {
    TextFragment one;
    unsigned char heap[sizeof(TextFragment*)];
  } m_storage{TextFragment{}};
  std::uint32_t m_count = 0;
};
