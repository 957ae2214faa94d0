// A counted reference to a computed style, kept in the style itself: every
// element node of a page holds one, and a shared pointer's second word
// (its control block) would cost each of them eight bytes more. Styles are
// shared between nodes styled alike and kept by the cache that found them;
// the last reference deletes the style.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

class ComputedStyle;

class StyleRef {
 public:
  StyleRef() = default;
  StyleRef(std::nullptr_t) {}
  // Takes the new style over.
  explicit StyleRef(std::unique_ptr<ComputedStyle> style);
  StyleRef(const StyleRef& other);
  StyleRef(StyleRef&& other) noexcept : m_style(std::exchange(other.m_style, nullptr)) {}
  StyleRef& operator=(StyleRef other) noexcept {
    std::swap(m_style, other.m_style);
    return *this;
  }
  ~StyleRef();

  const ComputedStyle* get() const { return m_style; }
  const ComputedStyle& operator*() const { return *m_style; }
  const ComputedStyle* operator->() const { return m_style; }
  explicit operator bool() const { return m_style != nullptr; }
  bool operator==(const StyleRef& other) const { return m_style == other.m_style; }
  bool operator==(std::nullptr_t) const { return m_style == nullptr; }

 private:
  const ComputedStyle* m_style = nullptr;
};
