// The check, expansion, compute and inherit functions that the property
// table refers to.
#pragma once

#include "style/css_property_table.h"

// Value checks: true when accepted; the value may be rewritten to its normal form.
bool IsIdent(const CssValue& value, const char* lower);
bool CheckLength(CssValue& value, bool allowNegative);
bool ParseKeywordValue(const CssProperty& property, CssValue& value);
bool ParseColorValue(const CssProperty& property, CssValue& value);
bool ParseBackgroundColor(const CssProperty& property, CssValue& value);
bool ParseUriOrNone(const CssProperty& property, CssValue& value);
bool ParseBackgroundPosition(const CssProperty& property, CssValue& value);
bool ParseBorderWidth(const CssProperty& property, CssValue& value);
bool ParseFontFamily(const CssProperty& property, CssValue& value);
bool ParseFontSize(const CssProperty& property, CssValue& value);
bool ParseFontWeight(const CssProperty& property, CssValue& value);
bool ParseAutoLength(const CssProperty& property, CssValue& value);     // height, width (at least 0)
bool ParseMargin(const CssProperty& property, CssValue& value);         // any sign, auto
bool ParsePadding(const CssProperty& property, CssValue& value);        // at least 0
bool ParseTextIndent(const CssProperty& property, CssValue& value);     // any sign

// Shorthand expansions.
bool ExpandSides(const CssProperty& property, DeclarationBlock& block, const CssValue& values, bool important);
bool ExpandGroup(const CssProperty& property, DeclarationBlock& block, const CssValue& values, bool important);
bool ExpandFont(const CssProperty& property, DeclarationBlock& block, const CssValue& values, bool important);

// Computation of relative values.
std::unique_ptr<CssValue> ComputeElementColor(const CssProperty&, const CssValue& value, const StyleNode& node,
                                              const ComputedStyle& style);
std::unique_ptr<CssValue> ComputeFontRelativeLength(const CssProperty&, const CssValue& value,
                                                    const StyleNode& node, const ComputedStyle& style);
std::unique_ptr<CssValue> ComputeFontSize(const CssProperty&, const CssValue& value, const StyleNode& node,
                                          const ComputedStyle& style);
std::unique_ptr<CssValue> ComputeFontWeight(const CssProperty&, const CssValue& value, const StyleNode& node,
                                            const ComputedStyle& style);
const CssValue* InheritFromParent(const CssProperty& property, const StyleNode& node, CssPropertyId id,
                                  std::uint32_t mask);
