// A buffer of bytes or characters with N elements of inline storage that
// moves to the heap only when a larger capacity is asked for. Sizes count
// elements of T (bytes for a char buffer). A buffer never grows beyond its
// limit; when it cannot grow it keeps what it holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

template <typename T, std::size_t N>
class InlineBuffer {
  static_assert(N > 0, "an inline buffer needs inline storage");

 public:
  // An empty text in storage of at least `size` elements. (A template so
  // that a literal 0 picks this and not the text constructor.)
  template <typename Size>
    requires std::is_integral_v<Size>
  InlineBuffer(Size size, std::uint32_t limit) : limit_(limit) {
    if constexpr (std::is_signed_v<Size>) {
      if (size < 0) size = 0;
    }
    Allocate(static_cast<std::uint64_t>(size) > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size));
  }

  // A copy of the terminated `text` (none gives the empty text).
  InlineBuffer(const T* text, std::uint32_t limit) : limit_(limit) {
    std::size_t length = Length(text);
    if (length >= UINT32_MAX) {
      Allocate(1);
      return;
    }
    Allocate(static_cast<std::uint32_t>(length + 1));
    if (capacity_ > length) {
      if (length > 0) std::memcpy(data_, text, length * sizeof(T));
      data_[length] = T();
    }
  }

  InlineBuffer(const InlineBuffer&) = delete;
  InlineBuffer& operator=(const InlineBuffer&) = delete;

  ~InlineBuffer() { Free(); }

  // Makes room for `size` elements; the content is not kept when the
  // storage changes. Fails, keeping the old storage and content, beyond the
  // limit or when the heap has no block of that size.
  bool Reserve(std::uint32_t size) {
    if (capacity_ >= size) return true;
    if (size > limit_) return false;
    T* block = new (std::nothrow) T[size];
    if (block == nullptr) return false;
    Free();
    data_ = block;
    capacity_ = size;
    data_[0] = T();
    return true;
  }

  // Copies the terminated `text` in; with no text or no room the buffer
  // holds the empty text.
  void Assign(const T* text) {
    if (text == data_) return;
    std::size_t length = Length(text);
    if (text != nullptr && length < limit_ && Reserve(static_cast<std::uint32_t>(length + 1))) {
      // The text may lie inside this buffer's own storage.
      std::memmove(data_, text, length * sizeof(T));
      data_[length] = T();
      return;
    }
    if (capacity_ > 0) data_[0] = T();
  }

  // Copies `length` elements and a terminator in; false (buffer emptied)
  // when they do not fit.
  bool Assign(std::basic_string_view<T> text) {
    if (text.size() < limit_ && Reserve(static_cast<std::uint32_t>(text.size() + 1))) {
      if (!text.empty()) std::memmove(data_, text.data(), text.size() * sizeof(T));
      data_[text.size()] = T();
      return true;
    }
    if (capacity_ > 0) data_[0] = T();
    return false;
  }

  // Exchanges the contents, limits included: heap storage changes hands,
  // inline contents are copied.
  void Swap(InlineBuffer& other) {
    if (this == &other) return;
    T held[N];
    const bool wasInline = IsInline();
    if (wasInline) std::memcpy(held, inline_, sizeof inline_);
    T* const heap = data_;
    if (other.IsInline()) {
      std::memcpy(inline_, other.inline_, sizeof inline_);
      data_ = inline_;
    } else {
      data_ = other.data_;
    }
    if (wasInline) {
      std::memcpy(other.inline_, held, sizeof held);
      other.data_ = other.inline_;
    } else {
      other.data_ = heap;
    }
    std::swap(capacity_, other.capacity_);
    std::swap(limit_, other.limit_);
  }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Limit() const { return limit_; }
  bool IsInline() const { return data_ == inline_; }

 private:
  static std::size_t Length(const T* text) {
    if (text == nullptr) return 0;
    std::size_t length = 0;
    while (text[length] != T()) ++length;
    return length;
  }

  // Storage for `size` elements: inline up to N, else exactly `size` on the
  // heap. A failed allocation leaves capacity 0 over the (empty) inline array,
  // so the data pointer always reads as a terminated text.
  void Allocate(std::uint32_t size) {
    data_ = inline_;
    inline_[0] = T();
    if (size <= N) {
      capacity_ = N;
      return;
    }
    T* block = new (std::nothrow) T[size];
    if (block == nullptr) {
      capacity_ = 0;
      return;
    }
    data_ = block;
    capacity_ = size;
    data_[0] = T();
  }

  void Free() {
    if (data_ != inline_) delete[] data_;
    data_ = inline_;
  }

  T* data_ = inline_;
  T inline_[N];
  std::uint32_t capacity_ = 0;
  std::uint32_t limit_;
};
