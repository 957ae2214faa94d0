#include "style/selector.h"

#include <bit>
#include <map>
#include <vector>
#include <utility>

#include "style/css_text.h"
#include "style/style_node.h"

namespace {

bool MatchCompound(const SimpleSelector& c, const StyleNode& node, bool caseInsensitive) {
  if (c.m_element != kAnyElement && c.m_element != node.GetElementId()) return false;
  for (const WideString& name : c.m_classes) {
    if (!HasClassWord(node.GetClassText(), name)) return false;
  }
  for (const WideString& id : c.m_ids) {
    WideStringView nodeId = node.GetIdText();
    if (caseInsensitive ? !platform::EqualsNoCase16(nodeId, id) : nodeId != WideStringView(id)) return false;
  }
  return true;
}

// Matches the chain from compound `c` at `node`. The answers of descendant
// searches are remembered per (compound, starting ancestor), so a chain of
// many descendant steps over a deep tree costs compounds times depth.
class ChainMatcher {
 public:
  ChainMatcher(bool caseInsensitive, std::uint64_t& steps) : m_caseInsensitive(caseInsensitive), m_steps(steps) {}

  bool Match(const SimpleSelector& c, const StyleNode& node) {
    ++m_steps;
    if (!MatchCompound(c, node, m_caseInsensitive)) return false;
    const SimpleSelector* left = c.m_next.get();
    if (!left) return true;
    const StyleNode* parent = node.GetParent();
    if (!parent) return false;
    switch (left->m_combinator) {
      case CssCombinator::kAdjacent: {
        const StyleNode* sibling = parent->GetPreviousElementSibling(&node);
        return sibling && Match(*left, *sibling);
      }
      case CssCombinator::kChild: return Match(*left, *parent);
      default: return SomeAncestorMatches(*left, parent);
    }
  }

 private:
  // Whether the chain from `c` matches `from` or one of its ancestors.
  bool SomeAncestorMatches(const SimpleSelector& c, const StyleNode* from) {
    if (!c.m_next) {  // a last compound is one cheap test per ancestor
      for (const StyleNode* a = from; a; a = a->GetParent()) {
        ++m_steps;
        if (MatchCompound(c, *a, m_caseInsensitive)) return true;
      }
      return false;
    }
    std::vector<const StyleNode*> visited;
    bool found = false;
    for (const StyleNode* a = from; a; a = a->GetParent()) {
      ++m_steps;
      auto known = m_known.find({&c, a});
      if (known != m_known.end()) {
        found = known->second;
        break;
      }
      visited.push_back(a);
      if (Match(c, *a)) {
        found = true;
        break;
      }
    }
    m_steps += visited.size();
    for (const StyleNode* a : visited) m_known[{&c, a}] = found;
    return found;
  }

  bool m_caseInsensitive;
  std::uint64_t& m_steps;
  std::map<std::pair<const SimpleSelector*, const StyleNode*>, bool> m_known;
};

}  // namespace

std::uint32_t SimpleSelector::Specificity() const {
  std::uint32_t value = m_element != kAnyElement ? 1 : 0;
  value = SaturatingAdd(value, 0x100ull * (m_classes.size() + std::popcount(m_stateMask)));
  return SaturatingAdd(value, 0x10000ull * m_ids.size());
}

Selector::~Selector() {
  std::unique_ptr<Selector> rest = std::move(m_next);
  while (rest) rest = std::move(rest->m_next);
}

bool MatchSelector(const SimpleSelector& chain, const StyleNode& node, bool caseInsensitive, MatchWork* work) {
  MatchWork uncounted;
  std::uint64_t& steps = (work ? *work : uncounted).done;
  // Most selectors tried fail at their subject, and most have no compound
  // besides it: only the others need the matcher and its memory.
  ++steps;
  if (!MatchCompound(chain, node, caseInsensitive)) return false;
  if (!chain.m_next) return true;
  ChainMatcher matcher(caseInsensitive, steps);
  return matcher.Match(chain, node);
}
