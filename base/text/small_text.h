// A text held in a fixed number of units, for the records a big page has
// hundreds of thousands of: a short text stays in place, a longer one goes
// to the heap, and either way the record pays only for the units. With
// kTerminated the units are followed by a zero, so that the text can be
// handed on as a C string. The units may hold zeros of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

template <typename Char, std::size_t kUnits, bool kTerminated>
class SmallText {
 public:
  SmallText() {
    m_units[0] = Char();
    m_units[kTag] = Char();
  }
  ~SmallText() { Release(); }
  SmallText(const SmallText&) = delete;
  SmallText& operator=(const SmallText&) = delete;

  std::basic_string_view<Char> View() const { return {Data(), Length()}; }
  const Char* CStr() const
    requires kTerminated
  {
    return Data();
  }
  // Throws std::bad_alloc when the text cannot be held, as a string does.
  void Assign(std::basic_string_view<Char> text) {
    if (text.size() >= UINT32_MAX) throw std::bad_alloc();
    Char* heap = text.size() > kInlineMax ? new Char[text.size() + kZero] : nullptr;
    Release();
    Char* to = heap != nullptr ? heap : m_units;
    if (!text.empty()) std::memcpy(to, text.data(), text.size() * sizeof(Char));
    if constexpr (kTerminated) to[text.size()] = Char();
    if (heap == nullptr) {
      m_units[kTag] = static_cast<Char>(text.size());
      return;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(Bytes(), &heap, sizeof heap);
    std::memcpy(Bytes() + sizeof heap, &length, sizeof length);
    m_units[kTag] = kOnHeap;
  }

 private:
  using Unsigned = std::make_unsigned_t<Char>;
  static constexpr std::size_t kZero = kTerminated ? 1 : 0;
  // The last unit tells the length of a text in place, or that it is on the heap.
  static constexpr std::size_t kTag = kUnits - 1;
  static constexpr std::size_t kInlineMax = kUnits - 1 - kZero;
  static constexpr Char kOnHeap = static_cast<Char>(static_cast<Unsigned>(-1));
  static_assert(kUnits * sizeof(Char) >= sizeof(Char*) + sizeof(std::uint32_t) + sizeof(Char));
  static_assert(kInlineMax < static_cast<Unsigned>(kOnHeap));

  char* Bytes() { return reinterpret_cast<char*>(m_units); }
  const char* Bytes() const { return reinterpret_cast<const char*>(m_units); }
  bool OnHeap() const { return m_units[kTag] == kOnHeap; }
  const Char* Data() const {
    if (!OnHeap()) return m_units;
    Char* heap;
    std::memcpy(&heap, Bytes(), sizeof heap);
    return heap;
  }
  std::size_t Length() const {
    if (!OnHeap()) return static_cast<Unsigned>(m_units[kTag]);
    std::uint32_t length;
    std::memcpy(&length, Bytes() + sizeof(Char*), sizeof length);
    return length;
  }
  void Release() {
    if (OnHeap()) delete[] Data();
    m_units[0] = Char();
    m_units[kTag] = Char();
  }

  // In place: the units (and their zero) with their count in the last unit.
  // On the heap: the pointer and the length, and the last unit says so.
  Char m_units[kUnits];
};
