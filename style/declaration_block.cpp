#include "style/declaration_block.h"

#include "style/css_property_table.h"
#include "style/property_functions.h"

bool DeclarationBlock::Add(int index, std::unique_ptr<CssValue> values, bool important) {
  if (!values || index < 0 || index >= kCssPropertyCount) return false;
  const CssProperty& property = GetCssProperties()[index];
  if (property.expand) return property.expand(property, *this, *values, important);
  auto id = static_cast<CssPropertyId>(index);
  if (values->IsSingle() && IsIdent(*values, "inherit")) {
    Set(id, std::make_unique<CssValue>(CssKind::kInherit), important);
    return true;
  }
  if (!property.parse(property, *values)) return false;
  Set(id, std::move(values), important);
  return true;
}

void DeclarationBlock::Set(CssPropertyId id, std::unique_ptr<CssValue> value, bool important) {
  Declaration& declaration = m_declarations[id];
  declaration.value = std::move(value);
  declaration.important = important;
}

const DeclarationBlock::Declaration* DeclarationBlock::Find(CssPropertyId id) const {
  auto it = m_declarations.find(id);
  return it == m_declarations.end() ? nullptr : &it->second;
}
