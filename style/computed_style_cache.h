// Styles computed before, found again by everything a computation reads:
// the winning declarations of the cascade, the parent's style (its content
// id and active states), whether the parent is the same element, and the
// CSS resolution. Most elements of a page are styled like many others: they
// share the style computed for the first of them, and its font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "style/style_ref.h"

class CascadeTable;
class ComputedStyle;
class StyleNode;

class ComputedStyleCache {
 public:
  ComputedStyleCache();
  ~ComputedStyleCache();
  ComputedStyleCache(const ComputedStyleCache&) = delete;
  ComputedStyleCache& operator=(const ComputedStyleCache&) = delete;

  // The style a caller computed last from one table that does not change,
  // with the parent it was computed under: the next element styled from
  // that table under a parent alike takes it without building a key, until
  // the cache is cleared.
  struct LastStyle {
    std::uint64_t generation = 0;
    std::uint64_t parent = 0;
    std::uint64_t context = 0;
    StyleRef style;
  };

  // The style of `node` from `table`: the equal one computed before, else
  // computed now and remembered. The table's values must stay alive and
  // unchanged until Clear and while a style found here is in use. With
  // `last`, `table` is the same table at every call that passes it.
  StyleRef Compute(const CascadeTable& table, const StyleNode& node, LastStyle* last = nullptr);
  // `style` with the state `bit` added or removed: the one made before
  // for this style and change, else made now and remembered.
  StyleRef WithState(const StyleRef& style, std::uint32_t bit, bool add);
  // Forgets every style; due whenever a value a table points at may go.
  void Clear();

 private:
  struct KeyHash {
    std::size_t operator()(const std::vector<std::uint64_t>& key) const;
  };
  // Bounds the memory a page of ever different styles can take here.
  static constexpr std::size_t kMaxEntries = 4096;

  std::unordered_map<std::vector<std::uint64_t>, StyleRef, KeyHash> m_entries;
  struct Variant {
    StyleRef from;  // keeps the key's style alive, so its address stays its own
    StyleRef style;
  };
  std::map<std::pair<const ComputedStyle*, std::uint32_t>, Variant> m_variants;
  // Counts the clears: a last style of an earlier count is not used.
  std::uint64_t m_generation = 1;
  std::vector<std::uint64_t> m_key;  // the key being looked up, kept to reuse its memory
};
