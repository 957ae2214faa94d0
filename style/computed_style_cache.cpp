/*
 * Finds a node's style by the cheapest means that still holds: Compute compares the caller's last
 * style by three numbers, then looks up a key of parent, context and winning values, and runs
 * ComputeStyle only when both fail. WithState serves state changes from a second map of altered
 * copies. Clear empties both maps and advances the generation, which outdates the LastStyle
 * records callers hold.
 */
#include "style/computed_style_cache.h"

#include "style/cascade_table.h"
#include "style/computed_style.h"
#include "style/css_value.h"
#include "style/style_node.h"

ComputedStyleCache::ComputedStyleCache() = default;
ComputedStyleCache::~ComputedStyleCache() = default;

std::size_t ComputedStyleCache::KeyHash::operator()(const std::vector<std::uint64_t>& key) const {
  // Multiplying carries bits only upward, so the shifts fold the high bits of each word and of the
  // result back down.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::uint64_t word : key) hash = (hash ^ word ^ (word >> 29)) * 0x100000001b3ULL;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

StyleRef ComputedStyleCache::Compute(const CascadeTable& table, const StyleNode& node, LastStyle* last) {
  const StyleNode* parent = node.GetParent();
  const ComputedStyle* parentStyle = parent ? parent->GetComputedStyle() : nullptr;
  // A parent style without content id may have been changed by hand: only
  // the full computation reads it right.
  if (parentStyle && parentStyle->GetContentId() == 0) return StyleRef(table.ComputeStyle(node));
  const bool sameElement = parent && parent->GetElementId() == node.GetElementId();
  // An unstamped parent has returned above, so 0 in the key can only mean no parent style.
  const std::uint64_t parentWord = parentStyle ? parentStyle->GetContentId() : 0;
  // For example, active mask 4, 96 dpi and the same element give 4 << 32 | 193.
  const std::uint64_t contextWord = std::uint64_t{parentStyle ? parentStyle->GetActiveMask() : 0} << 32 |
                                    std::uint64_t{static_cast<std::uint32_t>(GetCssDpi())} << 1 |
                                    (sameElement ? 1 : 0);
  // The same table under a parent alike: the key would be the same too.
  if (last && last->generation == m_generation && last->parent == parentWord && last->context == contextWord) {
    return last->style;
  }
  m_key.clear();
  m_key.push_back(parentWord);
  m_key.push_back(contextWord);
  table.AppendWinners(m_key);
  StyleRef style;
  if (auto it = m_entries.find(m_key); it != m_entries.end()) {
    style = it->second;
  } else {
    style = StyleRef(table.ComputeStyle(node));
    // Styles still in use outlive the emptied map through their own StyleRefs.
    if (m_entries.size() >= kMaxEntries) m_entries.clear();
    m_entries.emplace(m_key, style);
  }
  if (last) *last = LastStyle{m_generation, parentWord, contextWord, style};
  return style;
}

StyleRef ComputedStyleCache::WithState(const StyleRef& style, std::uint32_t bit, bool add) {
  // The top bit tells removal from addition: removing 8 is keyed 0x80000008.
  const auto key = std::make_pair(style.get(), add ? bit : bit | 0x80000000u);
  if (auto it = m_variants.find(key); it != m_variants.end()) return it->second.style;
  // The copy keeps the content id, so for its children only the active mask in the context word
  // tells it from the original.
  std::unique_ptr<ComputedStyle> copy = style->Copy();
  if (add) copy->AddState(bit);
  else copy->RemoveState(bit);
  StyleRef variant(std::move(copy));
  if (m_variants.size() >= kMaxEntries) m_variants.clear();
  m_variants.emplace(key, Variant{style, variant});
  return variant;
}

void ComputedStyleCache::Clear() {
  ++m_generation;
  m_entries.clear();
  m_variants.clear();
}
