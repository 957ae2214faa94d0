// The bytes of one text run of the parse tree, in 24 bytes: most runs of a
// page are short and stay in place (up to 22 bytes), longer ones go to the
// heap. Zero-terminated either way; the bytes may hold zeros of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

class ElementText {
 public:
  ElementText() {
    m_storage[0] = '\0';
    m_storage[kTag] = 0;
  }
  ~ElementText() { Release(); }
  ElementText(const ElementText&) = delete;
  ElementText& operator=(const ElementText&) = delete;

  std::string_view View() const { return {Data(), Length()}; }
  const char* CStr() const { return Data(); }
  // Throws std::bad_alloc when the bytes cannot be held, as std::string does.
  void Assign(std::string_view text) {
    if (text.size() >= UINT32_MAX) throw std::bad_alloc();
    char* heap = text.size() > kInlineMax ? new char[text.size() + 1] : nullptr;
    Release();
    char* to = heap != nullptr ? heap : m_storage;
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to[text.size()] = '\0';
    if (heap == nullptr) {
      m_storage[kTag] = static_cast<char>(text.size());
      return;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(m_storage, &heap, sizeof heap);
    std::memcpy(m_storage + sizeof heap, &length, sizeof length);
    m_storage[kTag] = kOnHeap;
  }

 private:
  static constexpr std::size_t kSize = 24;
  static constexpr std::size_t kTag = kSize - 1;
  // Bytes in place, before the terminating zero and the tag.
  static constexpr std::size_t kInlineMax = kSize - 2;
  static constexpr char kOnHeap = -1;

  bool OnHeap() const { return m_storage[kTag] == kOnHeap; }
  char* Heap() const {
    char* heap;
    std::memcpy(&heap, m_storage, sizeof heap);
    return heap;
  }
  const char* Data() const { return OnHeap() ? Heap() : m_storage; }
  std::size_t Length() const {
    if (!OnHeap()) return static_cast<unsigned char>(m_storage[kTag]);
    std::uint32_t length;
    std::memcpy(&length, m_storage + sizeof(char*), sizeof length);
    return length;
  }
  void Release() {
    if (OnHeap()) delete[] Heap();
    m_storage[0] = '\0';
    m_storage[kTag] = 0;
  }

  // In place: the bytes, their zero and the length in the last byte. On the
  // heap: the pointer and the length, and the last byte says so.
  char m_storage[kSize];
};
