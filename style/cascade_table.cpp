#include "style/cascade_table.h"

#include <bit>

#include "style/computed_style.h"
#include "style/css_property_table.h"
#include "style/css_text.h"
#include "style/property_functions.h"

namespace {

std::uint32_t Weight(StyleOrigin origin, bool important) {
  switch (origin) {
    case kOriginAuthor: return important ? 0x300000 : 0x200000;
    case kOriginUser: return important ? 0x400000 : 0x100000;
    default: return 0;
  }
}

bool NeedsComputing(std::int32_t kind) {
  return kind == CssKind::kRelative || kind == CssKind::kEm || kind == CssKind::kEx ||
         kind == CssKind::kPercentage || kind == CssKind::kElementColor;
}

}  // namespace

CascadeTable::CascadeTable() = default;

void CascadeTable::AddDeclarations(const DeclarationBlock& block, StyleOrigin origin, std::uint32_t specificity,
                                   std::uint32_t mask) {
  Layer& layer = mask == 0 ? m_base : m_stateLayers[mask];
  for (const auto& [id, declaration] : block.Declarations()) {
    // Saturates: a very specific selector must not wrap round to a low priority.
    std::uint32_t priority = SaturatingAdd(specificity, Weight(origin, declaration.important));
    Entry& entry = layer.entries[id];
    layer.winners |= std::uint64_t{1} << id;
    if (!entry.value || priority >= entry.priority) entry = {priority, declaration.value.get()};
  }
}

const CascadeTable::Layer* CascadeTable::Find(std::uint32_t mask) const {
  if (mask == 0) return &m_base;
  auto it = m_stateLayers.find(mask);
  return it == m_stateLayers.end() ? nullptr : &it->second;
}

const CssValue* CascadeTable::Winner(std::uint32_t mask, CssPropertyId id) const {
  const Layer* layer = Find(mask);
  return layer ? (*layer)[id].value : nullptr;
}

void CascadeTable::AppendWinners(std::vector<std::uint64_t>& words) const {
  // Per layer: its mask, the bits of the properties with a winner, then
  // their values; most properties have none.
  auto append = [&words](std::uint32_t mask, const Layer& layer) {
    words.push_back(mask);
    words.push_back(layer.winners);
    for (std::uint64_t bits = layer.winners; bits != 0; bits &= bits - 1) {
      words.push_back(reinterpret_cast<std::uintptr_t>(layer[std::countr_zero(bits)].value));
    }
  };
  append(0, m_base);
  for (const auto& [mask, layer] : m_stateLayers) append(mask, layer);
}

std::unique_ptr<ComputedStyle> CascadeTable::ComputeStyle(const StyleNode& node) const {
  auto style = std::make_unique<ComputedStyle>();
  const std::vector<CssProperty>& properties = GetCssProperties();
  auto computeLayer = [&](std::uint32_t mask, const Layer& layer) {
    // color and font-size come before the properties that compute against them.
    for (int i = 0; i < kCssLonghandCount; ++i) {
      auto id = static_cast<CssPropertyId>((i + kColor) % kCssLonghandCount);
      const CssProperty& property = properties[id];
      const CssValue* value = layer[id].value;
      if (!value || value->m_kind == CssKind::kInherit) {
        const bool declaredInherit = value != nullptr;
        // A declared inherit takes the parent's value for every property,
        // not only for those that inherit by default.
        if (property.inherit || declaredInherit) {
          CssInheritFunction inherit = property.inherit ? property.inherit : InheritFromParent;
          if (const CssValue* inherited = inherit(property, node, id, mask)) {
            style->SetLayerValue(id, inherited, mask);
            continue;
          }
        }
        // State layers record only what they declare.
        if (mask != 0 && !(declaredInherit && !property.inherit)) continue;
        value = property.initial.get();
      }
      if (NeedsComputing(value->m_kind) && property.compute) {
        if (std::unique_ptr<CssValue> computed = property.compute(property, *value, node, *style)) {
          value = style->AdoptValue(std::move(computed));
        }
      }
      style->SetLayerValue(id, value, mask);
    }
  };
  computeLayer(0, m_base);
  for (const auto& [mask, layer] : m_stateLayers) computeLayer(mask, layer);
  style->ShareBaseLayer();
  style->StampContent();
  return style;
}
