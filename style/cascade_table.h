// The winning declaration of every property for one node, per state mask,
// and the building of the node's computed style from them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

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
  // Appends every layer's mask and winning values, in order: tables that
  // append the same words compute the same styles.
  void AppendWinners(std::vector<std::uint64_t>& words) const;

 private:
  struct Entry {
    std::uint32_t priority = 0;
    const CssValue* value = nullptr;
  };
  struct Layer {
    std::array<Entry, kCssLonghandCount> entries{};
    std::uint64_t winners = 0;  // a bit for each property with an entry
    const Entry& operator[](int id) const { return entries[id]; }
  };
  const Layer* Find(std::uint32_t mask) const;
  // Most nodes have only the base layer: it lives here, not in a node of the
  // map, which keeps computing a style to few allocations.
  Layer m_base{};
  std::map<std::uint32_t, Layer> m_stateLayers;  // mask not 0, ascending
};
