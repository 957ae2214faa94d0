#include "style/style_sheet.h"

#include <algorithm>

#include "style/cascade_table.h"
#include "style/style_node.h"

namespace {

std::u16string LowerKey(WideStringView text) {
  std::u16string key(text);
  for (char16_t& c : key) c = platform::ToLower16(c);
  return key;
}

void AddOnce(std::vector<std::uint32_t>& bucket, std::uint32_t rule) {
  if (bucket.empty() || bucket.back() != rule) bucket.push_back(rule);
}

using Bucket = std::vector<std::uint32_t>;

template <typename Buckets>
void AddBucket(const Buckets& buckets, std::u16string_view key, std::vector<const Bucket*>& found) {
  auto it = buckets.find(key);
  if (it != buckets.end()) found.push_back(&it->second);
}

}  // namespace

const DeclarationBlock* StyleRule::Match(std::uint32_t medium, const StyleNode& node, bool caseInsensitive,
                                         StateSpecificities& map, MatchWork* work) const {
  if (!(m_mediaMask & medium)) return nullptr;
  const int element = node.GetElementId();
  for (const Selector* selector = m_selectors.get(); selector; selector = selector->m_next.get()) {
    // Most selectors of a long group name another element: the cheapest test first.
    const int subject = selector->m_chain->m_element;
    if (subject != kAnyElement && subject != element) continue;
    if (!MatchSelector(*selector->m_chain, node, caseInsensitive, work)) continue;
    std::uint32_t mask = selector->m_chain->m_stateMask;
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first >= mask; });
    if (it != map.end() && it->first == mask) it->second = selector->m_specificity;
    else map.insert(it, {mask, selector->m_specificity});
  }
  return map.empty() ? nullptr : m_declarations.get();
}

StyleSheet::~StyleSheet() = default;

void StyleSheet::AddRule(std::unique_ptr<StyleRule> rule) {
  m_rules.push_back(std::move(rule));
  m_index.reset();
}

const StyleSheet::RuleIndex& StyleSheet::Index() const {
  if (m_index) return *m_index;
  m_index = std::make_unique<RuleIndex>();
  m_index->contextual.assign(m_rules.size(), false);
  for (std::uint32_t r = 0; r < m_rules.size(); ++r) {
    for (const Selector* selector = m_rules[r]->m_selectors.get(); selector; selector = selector->m_next.get()) {
      const SimpleSelector& subject = *selector->m_chain;
      if (subject.m_next) m_index->contextual[r] = true;
      if (!subject.m_ids.empty()) AddOnce(m_index->byId[LowerKey(subject.m_ids.front())], r);
      else if (!subject.m_classes.empty()) AddOnce(m_index->byClass[std::u16string(subject.m_classes.front())], r);
      else if (subject.m_element >= 0 && subject.m_element < kElementCount) AddOnce(m_index->byElement[subject.m_element], r);
      else if (subject.m_element == kAnyElement) AddOnce(m_index->any, r);
      // a subject that names no element matches nothing
    }
  }
  return *m_index;
}

void StyleSheet::Candidates(const StyleNode& node, std::vector<std::uint32_t>& rules) const {
  const RuleIndex& index = Index();
  thread_local std::vector<const Bucket*> buckets;
  buckets.assign({&index.any});
  int element = node.GetElementId();
  if (element >= 0 && element < kElementCount) buckets.push_back(&index.byElement[element]);
  WideStringView id = node.GetIdText();
  if (!id.empty() && !index.byId.empty()) AddBucket(index.byId, LowerKey(id), buckets);
  if (!index.byClass.empty()) {
    AnyClassWord(node.GetClassText(), [&](WideStringView word) {
      AddBucket(index.byClass, word, buckets);
      return false;
    });
  }
  // A class word given many times names its rules once.
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
  rules.clear();
  std::size_t filled = 0;
  for (const Bucket* bucket : buckets) {
    rules.insert(rules.end(), bucket->begin(), bucket->end());
    filled += bucket->empty() ? 0 : 1;
  }
  // A bucket holds each of its rules once, in the sheet's order: alone, it
  // needs no sorting.
  if (filled < 2) return;
  std::sort(rules.begin(), rules.end());
  rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
}

bool StyleSheet::Apply(std::uint32_t medium, const StyleNode& node, bool caseInsensitive, CascadeTable& table,
                       bool& contextual, MatchWork& work) const {
  // Kept from call to call: styling a page applies every sheet to every
  // element, and matching never comes back here before it returns.
  thread_local std::vector<std::uint32_t> candidates;
  thread_local StateSpecificities map;
  Candidates(node, candidates);
  const std::vector<bool>& contextualRules = Index().contextual;
  for (std::uint32_t r : candidates) {
    if (work.Spent()) return false;
    ++work.done;
    if (contextualRules[r]) contextual = true;
    map.clear();
    const DeclarationBlock* block = m_rules[r]->Match(medium, node, caseInsensitive, map, &work);
    if (!block) continue;
    for (const auto& [mask, specificity] : map) table.AddDeclarations(*block, m_origin, specificity, mask);
  }
  return true;
}

void StyleSheet::CollectUrls(std::vector<WideString>& urls) const {
  for (const auto& rule : m_rules) {
    for (const auto& [id, declaration] : rule->m_declarations->Declarations()) {
      if (CssKind::IsUri(declaration.value->m_kind)) urls.push_back(declaration.value->m_text);
    }
  }
}
