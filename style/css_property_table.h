// The table of the 46 longhand and 13 shorthand properties: how a declared
// value is checked and normalised, how a shorthand expands, which
// properties inherit, their initial values and how relative values compute.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/sys/wide_string.h"
#include "style/css_value.h"

class ComputedStyle;
class DeclarationBlock;
class StyleNode;
struct CssProperty;

struct CssKeyword {
  const char* name;  // lower case
  std::int32_t code;
};

using CssParseFunction = bool (*)(const CssProperty& property, CssValue& value);
using CssExpandFunction = bool (*)(const CssProperty& property, DeclarationBlock& block, const CssValue& values,
                                   bool important);
using CssComputeFunction = std::unique_ptr<CssValue> (*)(const CssProperty& property, const CssValue& value,
                                                         const StyleNode& node, const ComputedStyle& style);
using CssInheritFunction = const CssValue* (*)(const CssProperty& property, const StyleNode& node,
                                               CssPropertyId id, std::uint32_t mask);

struct CssProperty {
  WideString name;
  CssParseFunction parse = nullptr;    // longhands
  CssExpandFunction expand = nullptr;  // shorthands
  CssComputeFunction compute = nullptr;
  CssInheritFunction inherit = nullptr;  // none: not inherited
  std::unique_ptr<CssValue> initial;     // none for a shorthand
  std::span<const CssKeyword> keywords;
  // Shorthands: the longhands each offered value goes to, in order (one
  // slot per longhand, or four for a slot that stands for every side).
  std::vector<std::vector<CssPropertyId>> slots;
};

constexpr int kCssPropertyCount = 59;

// The table, built on first use and kept until the program ends.
const std::vector<CssProperty>& GetCssProperties();
// The index of a property by name (any case): a longhand, then a shorthand; -1 for none.
int LookupCssProperty(WideStringView name);

// The seven absolute font-size keywords, in points, smallest first.
std::span<const double> FontSizeKeywordPoints();
