// The winning declaration of every property for one node, per state mask,
// and the building of the node's computed style from them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "style/css_value.h"
#include "style/style_sheet.h"

class ComputedStyle;

class CascadeTable {
 public:
  CascadeTable();

  void AddDeclarations(const DeclarationBlock& block, StyleOrigin origin, std::uint32_t specificity,
                       std::uint32_t mask);
  std::unique_ptr<ComputedStyle> ComputeStyle(const StyleNode& node) const;

  // The value that won for (mask, property), or none.
  const CssValue* Winner(std::uint32_t mask, CssPropertyId id) const;

 private:
  struct Entry {
    std::uint32_t priority = 0;
    const CssValue* value = nullptr;
  };
  using Layer = std::array<Entry, kCssLonghandCount>;
  const Layer* Find(std::uint32_t mask) const;
  // Most nodes have only the base layer: it lives here, not in a node of the
  // map, which keeps computing a style to few allocations.
  Layer m_base{};
  std::map<std::uint32_t, Layer> m_stateLayers;  // mask not 0, ascending
};
