#include "style/computed_style.h"

#include "style/declaration_block.h"

PropertyValueSet::PropertyValueSet() = default;
PropertyValueSet::~PropertyValueSet() = default;

bool PropertyValueSet::Applies(std::uint32_t mask) const {
  return (mask & StyleState::kUnknown) == 0 && (mask & ~m_activeMask) == 0;
}

void PropertyValueSet::SetLayerValue(CssPropertyId id, const CssValue* value, std::uint32_t mask) {
  auto [layer, created] = m_layers.try_emplace(mask);
  if (created) layer->second.fill(nullptr);
  layer->second[id] = value;
  if (!Applies(mask)) return;
  for (auto it = layer; it != m_layers.end(); ++it) {
    if (Applies(it->first) && it->second[id]) m_current[id] = it->second[id];
  }
}

const CssValue* PropertyValueSet::GetLayerValue(CssPropertyId id, std::uint32_t mask) const {
  auto it = m_layers.find(mask);
  return it == m_layers.end() ? nullptr : it->second[id];
}

void PropertyValueSet::ApplyLayersFrom(std::uint32_t lowest) {
  for (auto it = m_layers.lower_bound(lowest); it != m_layers.end(); ++it) {
    if (!Applies(it->first)) continue;
    for (int id = 0; id < kCssLonghandCount; ++id) {
      if (it->second[id]) m_current[id] = it->second[id];
    }
  }
}

void PropertyValueSet::AddState(std::uint32_t bit) {
  if (m_activeMask & bit) return;
  // A link is either unvisited or visited, never both.
  if (bit == StyleState::kLink) RemoveState(StyleState::kVisited);
  if (bit == StyleState::kVisited) RemoveState(StyleState::kLink);
  m_activeMask |= bit;
  ApplyLayersFrom(bit);
}

void PropertyValueSet::RemoveState(std::uint32_t bit) {
  if (!(m_activeMask & bit)) return;
  m_activeMask &= ~bit;
  m_current.fill(nullptr);
  ApplyLayersFrom(0);
}

const CssValue* PropertyValueSet::AdoptValue(std::unique_ptr<CssValue> value) {
  m_ownedValues.push_back(std::move(value));
  return m_ownedValues.back().get();
}

void PropertyValueSet::AdoptDeclarationBlocks(std::vector<std::unique_ptr<DeclarationBlock>> blocks) {
  for (auto& block : blocks) m_ownedBlocks.push_back(std::move(block));
}

ComputedStyle::~ComputedStyle() = default;

int ComputedStyle::GetBackgroundKind() const {
  const CssValue* image = GetValue(kBackgroundImage);
  if (image && CssKind::IsUri(image->m_kind)) return 0;
  const CssValue* color = GetValue(kBackgroundColor);
  if (color && color->m_kind == CssKind::kTransparent) return 1;
  return 2;
}

namespace {
std::uint32_t ColorOf(const CssValue* value) {
  return value && value->m_kind == CssKind::kColor ? static_cast<std::uint32_t>(value->m_int) & 0xFFFFFF : 0;
}
}  // namespace

std::uint32_t ComputedStyle::GetColor() const { return ColorOf(GetValue(kColor)); }
std::uint32_t ComputedStyle::GetBackgroundColor() const { return ColorOf(GetValue(kBackgroundColor)); }
