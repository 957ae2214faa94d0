// Values computed against the element's own colour and font size, or
// against the parent's font size and weight; and inheritance.
#include <algorithm>
#include <cmath>

#include "style/computed_style.h"
#include "style/css_text.h"
#include "style/property_functions.h"
#include "style/style_node.h"

namespace {

constexpr double kExPerEm = 0.7168405365126677;
constexpr double kEmPerEx = 1.395010395010395;

// Keeps computed numbers finite however deep relative sizes nest.
std::unique_ptr<CssValue> Scaled(const CssValue& base, double factor) {
  std::unique_ptr<CssValue> value = base.CopyOne();
  value->m_number = ClampCssNumber(base.m_number * factor);
  return value;
}

// The parent's current value (the nearest ancestor with a style), or the initial value.
const CssValue& ParentValue(const StyleNode& node, CssPropertyId id) {
  const StyleNode* parent = node.GetParent();
  const ComputedStyle* style = parent ? parent->GetComputedStyle() : nullptr;
  const CssValue* value = style ? style->GetValue(id) : nullptr;
  return value ? *value : *GetCssProperties()[id].initial;
}

}  // namespace

std::unique_ptr<CssValue> ComputeElementColor(const CssProperty&, const CssValue& value, const StyleNode&,
                                              const ComputedStyle& style) {
  const CssValue* color = style.GetValue(kColor);
  if (value.m_kind != CssKind::kElementColor || !color) return nullptr;
  return color->CopyOne();
}

std::unique_ptr<CssValue> ComputeFontRelativeLength(const CssProperty&, const CssValue& value, const StyleNode&,
                                                    const ComputedStyle& style) {
  const CssValue* fontSize = style.GetValue(kFontSize);
  if (!fontSize) return nullptr;
  if (value.m_kind == CssKind::kEm) return Scaled(*fontSize, value.m_number);
  if (value.m_kind == CssKind::kEx) return Scaled(*fontSize, value.m_number * kExPerEm);
  return nullptr;
}

std::unique_ptr<CssValue> ComputeFontSize(const CssProperty&, const CssValue& value, const StyleNode& node,
                                          const ComputedStyle&) {
  const CssValue& parent = ParentValue(node, kFontSize);
  switch (value.m_kind) {
    case CssKind::kRelative: {
      std::span<const double> sizes = FontSizeKeywordPoints();
      double points = parent.ToPoints(GetCssDpi());
      int index = static_cast<int>(std::find_if(sizes.begin(), sizes.end(), [&](double s) { return s >= points; }) -
                                   sizes.begin());
      index = value.m_int == 0 ? std::min(index + 1, 6) : std::max(index - 1, 0);
      return std::make_unique<CssValue>(CssValue::Number(CssKind::kPt, sizes[index]));
    }
    case CssKind::kEm: return Scaled(parent, value.m_number);
    case CssKind::kPercentage: return Scaled(parent, value.m_number / 100);
    case CssKind::kEx: return Scaled(parent, value.m_number / kEmPerEx);
    default: return nullptr;
  }
}

std::unique_ptr<CssValue> ComputeFontWeight(const CssProperty&, const CssValue& value, const StyleNode& node,
                                            const ComputedStyle&) {
  if (value.m_kind != CssKind::kRelative) return nullptr;
  std::int32_t weight = ParentValue(node, kFontWeight).m_int;
  if (value.m_int == 300 && weight >= 300) weight -= 200;
  if (value.m_int == 700 && weight <= 700) weight += 200;
  return std::make_unique<CssValue>(CssValue::Integer(CssKind::kInteger, weight));
}

const CssValue* InheritFromParent(const CssProperty&, const StyleNode& node, CssPropertyId id, std::uint32_t mask) {
  const StyleNode* parent = node.GetParent();
  const ComputedStyle* style = parent ? parent->GetComputedStyle() : nullptr;
  if (!style) return nullptr;
  return style->GetLayerValue(id, parent->GetElementId() == node.GetElementId() ? mask : 0);
}
