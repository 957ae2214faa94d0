// The owned children of a tree record, in 16 bytes where a std::vector
// takes 24: a big page has hundreds of thousands of records, and eight
// bytes less lets a record fit a smaller unit of tree memory. Sizes and
// capacities are 32 bits; a list that cannot grow throws std::bad_alloc,
// as a vector does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class ChildList {
 public:
  using Item = std::unique_ptr<T>;
  using iterator = Item*;
  using const_iterator = const Item*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  ChildList() = default;
  ~ChildList() { Release(); }
  ChildList(ChildList&& other) noexcept
      : m_items(std::exchange(other.m_items, nullptr)),
        m_size(std::exchange(other.m_size, 0)),
        m_capacity(std::exchange(other.m_capacity, 0)) {}
  ChildList& operator=(ChildList&& other) noexcept {
    if (this != &other) {
      Release();
      m_items = std::exchange(other.m_items, nullptr);
      m_size = std::exchange(other.m_size, 0);
      m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
  }
  ChildList(const ChildList&) = delete;
  ChildList& operator=(const ChildList&) = delete;

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  iterator begin() { return m_items; }
  iterator end() { return m_items + m_size; }
  const_iterator begin() const { return m_items; }
  const_iterator end() const { return m_items + m_size; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  Item& operator[](std::size_t index) { return m_items[index]; }
  const Item& operator[](std::size_t index) const { return m_items[index]; }
  Item& front() { return m_items[0]; }
  const Item& front() const { return m_items[0]; }
  Item& back() { return m_items[m_size - 1]; }
  const Item& back() const { return m_items[m_size - 1]; }

  void reserve(std::size_t count) {
    if (count > m_capacity) Reallocate(count);
  }
  void push_back(Item item) {
    if (m_size == m_capacity) Reallocate(m_capacity == 0 ? 1 : std::size_t{m_capacity} * 2);
    new (m_items + m_size) Item(std::move(item));
    ++m_size;
  }
  void pop_back() { m_items[--m_size].~Item(); }
  // Puts `item` before `at`; the position of the inserted item.
  iterator insert(const_iterator at, Item item) {
    const std::size_t index = at - m_items;
    push_back(std::move(item));
    std::rotate(m_items + index, m_items + m_size - 1, m_items + m_size);
    return m_items + index;
  }
  // The position of the item after the one taken out.
  iterator erase(const_iterator at) {
    const std::size_t index = at - m_items;
    std::move(m_items + index + 1, m_items + m_size, m_items + index);
    pop_back();
    return m_items + index;
  }
  // Appends every child to `out` and leaves the list empty: a tree takes
  // its children out this way to tear itself down without recursion.
  template <typename Out>
  void MoveAllTo(Out& out) {
    for (std::uint32_t i = 0; i < m_size; ++i) out.push_back(std::move(m_items[i]));
    clear();
  }
  // Destroys the children from the last to the first.
  void clear() {
    while (m_size > 0) pop_back();
  }

 private:
  void Reallocate(std::size_t capacity) {
    if (capacity > UINT32_MAX) throw std::bad_alloc();
    auto* items = static_cast<Item*>(::operator new(capacity * sizeof(Item)));
    for (std::uint32_t i = 0; i < m_size; ++i) {
      new (items + i) Item(std::move(m_items[i]));
      m_items[i].~Item();
    }
    ::operator delete(m_items);
    m_items = items;
    m_capacity = static_cast<std::uint32_t>(capacity);
  }
  void Release() {
    clear();
    ::operator delete(m_items);
    m_items = nullptr;
    m_capacity = 0;
  }

  Item* m_items = nullptr;
  std::uint32_t m_size = 0;
  std::uint32_t m_capacity = 0;
};
