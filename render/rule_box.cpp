#include "render/rule_box.h"

#include "render/layout_limits.h"
#include "render/paint/shape_painter.h"
#include "style/computed_style.h"

namespace {

constexpr std::int32_t kDefaultHeight = 2;

}  // namespace

void RuleBox::Layout(FloatContext& floats) {
  BeginLayout(floats);
  EnterBox(floats);
  const Band saved = floats.m_band;
  m_lines.NewLine(floats, 0);
  ApplyStyleSize(floats);
  const ComputedStyle* style = GetStyle();
  const CssValue* height = style ? style->GetValue(kHeight) : nullptr;
  if (height == nullptr || height->m_kind == CssKind::kAuto) m_content.bottom = layout::Add(m_content.top, kDefaultHeight);
  m_lines.Current()->Add(layout::Sub(m_content.right, m_content.left), layout::Sub(m_content.bottom, m_content.top));
  LayoutChildBoxes(floats);
  FinishLines(floats);
  const std::int32_t dx = layout::Sub(m_lines.At(0)->left, m_content.left);
  m_content.left = layout::Add(m_content.left, dx);
  m_content.right = layout::Add(m_content.right, dx);
  floats.m_band = saved;
  LeaveBox(floats);
}

void RuleBox::Paint() {
  const ComputedStyle* style = GetStyle();
  if (!IsHidden() && style != nullptr) PaintRule(GetView(), *style, m_content);
  PaintChildBoxes();
}
