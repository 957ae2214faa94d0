// The shown text of a text node in 16 bytes, the room a node's child list
// takes (a text node has no children): up to 7 UTF-16 units in place, which
// holds the spaces between elements and most short runs, longer texts on
// the heap.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/sys/wide_string.h"

class NodeText {
 public:
  NodeText() { m_units[kTag] = 0; }
  ~NodeText() { Release(); }
  NodeText(const NodeText&) = delete;
  NodeText& operator=(const NodeText&) = delete;

  WideStringView View() const { return {Data(), Length()}; }
  // Throws std::bad_alloc when the text cannot be held, as WideString does.
  void Assign(WideStringView text) {
    if (text.size() >= UINT32_MAX) throw std::bad_alloc();
    char16_t* heap = text.size() > kInlineMax ? new char16_t[text.size()] : nullptr;
    Release();
    char16_t* to = heap != nullptr ? heap : m_units;
    if (!text.empty()) std::memcpy(to, text.data(), text.size() * sizeof(char16_t));
    if (heap == nullptr) {
      m_units[kTag] = static_cast<char16_t>(text.size());
      return;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(m_units, &heap, sizeof heap);
    std::memcpy(m_units + kLengthAt, &length, sizeof length);
    m_units[kTag] = kOnHeap;
  }

 private:
  static constexpr std::size_t kUnits = 8;
  static constexpr std::size_t kTag = kUnits - 1;
  static constexpr std::size_t kInlineMax = kUnits - 1;
  // Where a heap text keeps its length: in the units after the pointer.
  static constexpr std::size_t kLengthAt = 4;
  static_assert(sizeof(char16_t*) == kLengthAt * sizeof(char16_t));
  static constexpr char16_t kOnHeap = 0xFFFF;

  bool OnHeap() const { return m_units[kTag] == kOnHeap; }
  const char16_t* Data() const {
    if (!OnHeap()) return m_units;
    char16_t* heap;
    std::memcpy(&heap, m_units, sizeof heap);
    return heap;
  }
  std::size_t Length() const {
    if (!OnHeap()) return m_units[kTag];
    std::uint32_t length;
    std::memcpy(&length, m_units + kLengthAt, sizeof length);
    return length;
  }
  void Release() {
    if (OnHeap()) delete[] Data();
    m_units[kTag] = 0;
  }

  // In place: the units and their count in the last unit. On the heap: the
  // pointer and the length, and the last unit says so.
  char16_t m_units[kUnits];
};
