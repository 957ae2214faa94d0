// Reading keyword values of a computed style.
#pragma once

#include "style/computed_style.h"

// The keyword index of a property (a value of kind integer), or `fallback`
// when the style has another kind of value or none.
inline int StyleKeyword(const ComputedStyle& style, CssPropertyId id, int fallback) {
  const CssValue* value = style.GetValue(id);
  return value != nullptr && value->m_kind == CssKind::kInteger ? value->m_int : fallback;
}
