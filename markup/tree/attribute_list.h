// The attributes of one element, in the order they were added, in a single
// block: a page has tens of thousands of elements with an attribute or two,
// and a vector of strings spends some sixty bytes on one where this block
// spends its value and a dozen bytes more. Each value is kept
// zero-terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/tables/element_tables.h"

struct ElementAttribute {
  AttributeId id;
  // Followed by a zero byte.
  std::string_view value;
};

class AttributeList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ElementAttribute;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ElementAttribute;

    Iterator() = default;
    explicit Iterator(const char* at) : m_at(at) {}
    ElementAttribute operator*() const;
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    const char* m_at = nullptr;
  };

  AttributeList() = default;
  ~AttributeList();
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;

  // A known id (the table's ids fit 16 bits). Throws std::bad_alloc when
  // the value cannot be held.
  void Append(AttributeId id, std::string_view value);
  Iterator begin() const;
  Iterator end() const;
  std::size_t size() const;
  bool empty() const { return m_block == nullptr; }

 private:
  // The block: the count, the bytes used and the bytes held, then for each
  // attribute its id, its length, its value and a zero byte.
  char* m_block = nullptr;
};
