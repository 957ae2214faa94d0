// Selectors: one compound per SimpleSelector, chained from the subject
// (rightmost) to the leftmost, and the matching of a chain against a node.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "base/tables/element_tables.h"
#include "platform/sys/wide_string.h"

class StyleNode;

// Element type of a compound without a type name (or with "*").
constexpr int kAnyElement = 0x7FFFFFFF;
// Element type of a compound whose name is no element: it matches nothing.
constexpr int kNoElement = ElemUnknown;

// Combinators, stored in the compound on the left of the pair they join.
namespace CssCombinator {
constexpr int kDescendant = 257;
constexpr int kChild = '>';
constexpr int kAdjacent = '+';
}  // namespace CssCombinator

struct SimpleSelector {
  int m_element = kAnyElement;
  std::vector<WideString> m_ids;
  std::vector<WideString> m_classes;
  std::uint32_t m_stateMask = 0;
  int m_combinator = CssCombinator::kDescendant;
  std::unique_ptr<SimpleSelector> m_next;  // the compound to the left

  std::uint32_t Specificity() const;
};

struct Selector {
  std::unique_ptr<SimpleSelector> m_chain;  // the subject first
  std::uint32_t m_specificity = 0;
  std::unique_ptr<Selector> m_next;  // the next selector of the group

  ~Selector();  // iterative: a long group cannot exhaust the stack
};

// The work of matching, counted in steps (a compound tested against a node,
// an ancestor passed in a descendant search), and the count it may reach.
struct MatchWork {
  std::uint64_t done = 0;
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  bool Spent() const { return done > limit; }
};

// Ids are compared without regard to case when `caseInsensitive` is set
// (HTML documents); class names always exactly. Adds its steps to `work`.
bool MatchSelector(const SimpleSelector& chain, const StyleNode& node, bool caseInsensitive, MatchWork* work = nullptr);

// Calls `visit` with each white-space separated word of a class list until
// it answers true; answers whether one did.
template <typename Visit>
bool AnyClassWord(WideStringView list, Visit visit) {
  auto isSpace = [](char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && isSpace(list[i])) ++i;
    std::size_t start = i;
    while (i < list.size() && !isSpace(list[i])) ++i;
    if (i > start && visit(list.substr(start, i - start))) return true;
  }
  return false;
}

// True when `word` is one of the words of `list`.
inline bool HasClassWord(WideStringView list, WideStringView word) {
  return AnyClassWord(list, [&](WideStringView w) { return w == word; });
}
