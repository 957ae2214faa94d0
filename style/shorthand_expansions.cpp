// How the shorthand properties write their longhands.
#include "style/declaration_block.h"
#include "style/property_functions.h"

namespace {

const CssProperty& Longhand(CssPropertyId id) { return GetCssProperties()[id]; }

bool IsSingleInherit(const CssValue& values) { return values.IsSingle() && IsIdent(values, "inherit"); }

// A copy of one value, alone, checked by the longhand; none when refused.
std::unique_ptr<CssValue> Offer(const CssValue& value, CssPropertyId id) {
  std::unique_ptr<CssValue> copy = value.CopyOne();
  copy->m_separator = CssSeparator::kSpace;
  const CssProperty& longhand = Longhand(id);
  if (!longhand.parse(longhand, *copy)) return nullptr;
  return copy;
}

void SetAll(DeclarationBlock& block, const std::vector<CssPropertyId>& ids, const CssValue& value, bool important) {
  for (CssPropertyId id : ids) block.Set(id, std::make_unique<CssValue>(value), important);
}

void SetInherit(const CssProperty& property, DeclarationBlock& block, bool important) {
  for (const auto& slot : property.slots) SetAll(block, slot, CssValue(CssKind::kInherit), important);
}

}  // namespace

bool ExpandSides(const CssProperty& property, DeclarationBlock& block, const CssValue& values, bool important) {
  if (IsSingleInherit(values)) {
    SetInherit(property, block, important);
    return true;
  }
  const bool isBorderColor = property.slots.front().front() == kBorderTopColor;
  if (isBorderColor && values.IsSingle() && IsIdent(values, "transparent")) {
    for (const auto& slot : property.slots) SetAll(block, slot, CssValue(CssKind::kTransparent), important);
    return true;
  }
  std::unique_ptr<CssValue> accepted[4];
  int count = 0;
  for (const CssValue* v = &values; v; v = v->m_next.get()) {
    if (count == 4 || v->m_separator != CssSeparator::kSpace) return false;
    accepted[count] = Offer(*v, property.slots[count].front());
    if (!accepted[count]) return false;
    ++count;
  }
  // top, right, bottom, left from one to four values
  static constexpr int kPattern[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  for (int side = 0; side < 4; ++side) {
    SetAll(block, property.slots[side], *accepted[kPattern[count - 1][side]], important);
  }
  return true;
}

bool ExpandGroup(const CssProperty& property, DeclarationBlock& block, const CssValue& values, bool important) {
  if (IsSingleInherit(values)) {
    SetInherit(property, block, important);
    return true;
  }
  std::size_t count = 0;
  for (const CssValue* v = &values; v; v = v->m_next.get()) ++count;
  if (count > property.slots.size()) return false;
  std::vector<bool> received(property.slots.size(), false);
  bool wrote = false;
  for (const CssValue* v = &values; v; v = v->m_next.get()) {
    // A comma or slash ends the expansion; what was written stays.
    if (v->m_separator != CssSeparator::kSpace) return wrote;
    for (std::size_t slot = 0; slot < property.slots.size(); ++slot) {
      if (std::unique_ptr<CssValue> value = Offer(*v, property.slots[slot].front())) {
        SetAll(block, property.slots[slot], *value, important);
        received[slot] = true;
        wrote = true;
        break;
      }
    }
  }
  for (std::size_t slot = 0; slot < property.slots.size(); ++slot) {
    if (!received[slot]) SetAll(block, property.slots[slot], *Longhand(property.slots[slot].front()).initial, important);
  }
  return true;
}

bool ExpandFont(const CssProperty& property, DeclarationBlock& block, const CssValue& values, bool important) {
  if (IsSingleInherit(values)) {
    SetInherit(property, block, important);
    return true;
  }
  for (const auto& slot : property.slots) SetAll(block, slot, *Longhand(slot.front()).initial, important);
  if (values.m_separator != CssSeparator::kSpace) return true;
  // Only the first value is used: style, variant, weight or size, the first that takes it.
  for (CssPropertyId id : {kFontStyle, kFontVariant, kFontWeight, kFontSize}) {
    if (std::unique_ptr<CssValue> value = Offer(values, id)) {
      block.Set(id, std::move(value), important);
      break;
    }
  }
  return true;
}
