// The stack's set of object pointers: append, remove by moving the last
// element in, find by equivalence of a less-than comparison. Not sorted.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "stack/sys/threads.h"

template <typename T>
class PtrSet {
 public:
  using Less = bool (*)(const T* a, const T* b);
  static constexpr std::uint32_t kGrowth = 64;

  explicit PtrSet(Less less) : m_less(less) { MutexInit(&m_mutex); }
  ~PtrSet() {
    MutexLock(&m_mutex);
    Clear();
    MutexUnlock(&m_mutex);
    MutexDestroy(&m_mutex);
  }
  PtrSet(const PtrSet&) = delete;
  PtrSet& operator=(const PtrSet&) = delete;

  bool Add(T* element) {
    if (m_size == m_capacity) {
      const std::uint32_t capacity = m_capacity + kGrowth;
      auto* grown = static_cast<T**>(std::realloc(m_items, capacity * sizeof(T*)));
      if (grown == nullptr) return false;
      std::memset(grown + m_capacity, 0, kGrowth * sizeof(T*));
      m_items = grown;
      m_capacity = capacity;
    }
    m_items[m_size++] = element;
    return true;
  }

  // Position of the last element equivalent to the key, or -1.
  std::int32_t Find(const T* key) const {
    for (std::int32_t i = static_cast<std::int32_t>(m_size) - 1; i >= 0; --i) {
      if (!m_less(m_items[i], key) && !m_less(key, m_items[i])) return i;
    }
    return -1;
  }

  T* FindElement(const T* key) const {
    const std::int32_t at = Find(key);
    return at < 0 ? nullptr : m_items[at];
  }

  void RemoveAt(std::uint32_t position) {
    if (position >= m_size) return;
    m_items[position] = m_items[m_size - 1];
    m_items[--m_size] = nullptr;
  }

  bool Remove(const T* key) {
    const std::int32_t at = Find(key);
    if (at < 0) return false;
    RemoveAt(static_cast<std::uint32_t>(at));
    return true;
  }

  void Clear() {
    std::free(m_items);
    m_items = nullptr;
    m_size = m_capacity = 0;
  }

  std::uint32_t Size() const { return m_size; }
  std::uint32_t Capacity() const { return m_capacity; }
  // Iteration runs from the last element to the first.
  T* At(std::uint32_t position) const { return m_items[position]; }

 private:
  T** m_items = nullptr;
  std::uint32_t m_size = 0;
  Less m_less;
  std::uint32_t m_capacity = 0;
  Mutex m_mutex{};
};
