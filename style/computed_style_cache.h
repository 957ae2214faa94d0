// Styles computed before, found again by everything a computation reads:
// the winning declarations of the cascade, the parent's style (its content
// id and active states), whether the parent is the same element, and the
// CSS resolution. Most elements of a page are styled like many others: they
// share the style computed for the first of them, and its font.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CascadeTable;
class ComputedStyle;
class StyleNode;

class ComputedStyleCache {
 public:
  ComputedStyleCache();
  ~ComputedStyleCache();
  ComputedStyleCache(const ComputedStyleCache&) = delete;
  ComputedStyleCache& operator=(const ComputedStyleCache&) = delete;

  // The style of `node` from `table`: the equal one computed before, else
  // computed now and remembered. The table's values must stay alive and
  // unchanged until Clear and while a style found here is in use.
  std::shared_ptr<const ComputedStyle> Compute(const CascadeTable& table, const StyleNode& node);
  // Forgets every style; due whenever a value a table points at may go.
  void Clear();

 private:
  struct KeyHash {
    std::size_t operator()(const std::vector<std::uint64_t>& key) const;
  };
  // Bounds the memory a page of ever different styles can take here.
  static constexpr std::size_t kMaxEntries = 4096;

  std::unordered_map<std::vector<std::uint64_t>, std::shared_ptr<const ComputedStyle>, KeyHash> m_entries;
  std::vector<std::uint64_t> m_key;  // the key being looked up, kept to reuse its memory
};
