#include "render/render_box.h"

#include <cassert>
#include <climits>

#include "markup/document/document.h"
#include "render/block_box.h"
#include "render/box_model_memo.h"
#include "render/document_view.h"
#include "render/layout_limits.h"
#include "render/style_values.h"

namespace {

constexpr int kBorderStyleNone = 0;
constexpr int kBorderStyleHidden = 1;

}  // namespace

RenderBox::RenderBox([[maybe_unused]] DocumentView& view, Node& node) : m_node(&node) {
  assert(&GetView() == &view);
}

DocumentView& RenderBox::GetView() const {
  return static_cast<DocumentView&>(*m_node->GetDocument()->GetView());
}

const ComputedStyle* RenderBox::GetStyle() const { return m_node->GetComputedStyle(); }

int RenderBox::Keyword(CssPropertyId id, int fallback) const {
  const ComputedStyle* style = GetStyle();
  return style != nullptr ? StyleKeyword(*style, id, fallback) : fallback;
}

bool RenderBox::IsHidden() const { return Keyword(kVisibility, 0) == 1; }

void RenderBox::Layout(FloatContext& floats) { LayoutChildBoxes(floats); }

void RenderBox::Paint() { PaintChildBoxes(); }

RECT RenderBox::GetRect() { return m_content; }

void RenderBox::SelectRange(POINT from, POINT to) {
  ForEachChild([&](RenderBox& child) { child.SelectRange(from, to); });
}

bool RenderBox::HasSelection() {
  // Through nodes without boxes too: a selection may sit below a hidden row.
  std::vector<const Node*> pending;
  for (const auto& child : m_node->Children()) pending.push_back(child.get());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (RenderBox* box = BoxOf(node)) {
      if (box->HasSelection()) return true;
      continue;
    }
    for (const auto& child : node->Children()) pending.push_back(child.get());
  }
  return false;
}

void RenderBox::CollectText(TextCollection& request) {
  ForEachChild([&](RenderBox& child) { child.CollectText(request); });
}

void RenderBox::SelectAt(POINT point) {
  ForEachChild([&](RenderBox& child) { child.SelectAt(point); });
}

void RenderBox::Offset(std::int32_t dx, std::int32_t dy) {
  ForEachChild([&](RenderBox& child) { child.Offset(dx, dy); });
}

RECT RenderBox::GetOuterRect() {
  return RECT{layout::Sub(m_content.left, LeftSpacing()), layout::Sub(m_content.top, TopSpacing()),
              layout::Add(m_content.right, RightSpacing()), layout::Add(m_content.bottom, BottomSpacing())};
}

const BoxSpacing& RenderBox::Spacing() const { return m_spacing.Get(); }

void RenderBox::SetTopMargin(std::int32_t top) {
  BoxSpacing spacing = Spacing();
  spacing.margin.top = top;
  m_spacing.Set(spacing);
}

std::int32_t RenderBox::SideSpacing(std::int32_t BoxEdges::*side) const {
  // Most boxes have no spacing at all.
  const BoxSpacing* spacing = m_spacing.Held();
  return spacing == nullptr ? 0 : layout::Add(spacing->margin.*side, spacing->border.*side, spacing->padding.*side);
}

std::int32_t RenderBox::LeftSpacing() const { return SideSpacing(&BoxEdges::left); }
std::int32_t RenderBox::RightSpacing() const { return SideSpacing(&BoxEdges::right); }
std::int32_t RenderBox::TopSpacing() const { return SideSpacing(&BoxEdges::top); }
std::int32_t RenderBox::BottomSpacing() const { return SideSpacing(&BoxEdges::bottom); }

std::int32_t RenderBox::ResolveLength(const CssValue* value, bool horizontal, const FloatContext& floats) const {
  if (value == nullptr || value->m_kind == CssKind::kAuto) return 0;
  std::int32_t result;
  if (value->m_kind == CssKind::kPercentage) {
    const Band& band = floats.m_band;
    const double base = horizontal ? double(band.right) - band.left : double(band.bottom) - band.top;
    result = layout::LengthFromDouble(base * value->m_number * 0.01);
  } else {
    result = layout::Clamp(value->ToPixels(GetView().GetDpi()), layout::kMaxLength);
  }
  return result == INT_MIN ? INT_MIN + 1 : result;
}

void RenderBox::ComputeBoxModel(const FloatContext& floats) {
  const ComputedStyle* style = GetStyle();
  if (style == nullptr) return;
  BoxModelMemo* memo = floats.m_boxModels;
  if (const SharedSpacing* known = memo != nullptr ? memo->Find(style) : nullptr) return m_spacing.Share(*known);
  bool relative = false;
  auto length = [&](CssPropertyId id) {
    const CssValue* value = style->GetValue(id);
    if (value != nullptr && value->m_kind == CssKind::kPercentage) relative = true;
    return ResolveLength(value, true, floats);
  };
  auto border = [&](CssPropertyId styleId, CssPropertyId widthId) {
    const int kind = Keyword(styleId, kBorderStyleNone);
    return kind == kBorderStyleNone || kind == kBorderStyleHidden ? 0 : length(widthId);
  };
  const BoxEdges margin{length(kMarginLeft), length(kMarginTop), length(kMarginRight), length(kMarginBottom)};
  const BoxEdges borders{border(kBorderLeftStyle, kBorderLeftWidth), border(kBorderTopStyle, kBorderTopWidth),
                         border(kBorderRightStyle, kBorderRightWidth), border(kBorderBottomStyle, kBorderBottomWidth)};
  const BoxEdges padding{length(kPaddingLeft), length(kPaddingTop), length(kPaddingRight), length(kPaddingBottom)};
  m_spacing.Set(BoxSpacing{margin, borders, padding});
  if (memo != nullptr && !relative) memo->Keep(style, m_spacing);
}

void RenderBox::ComputeBoxModel() { ComputeBoxModel(ViewBand(GetView())); }

void RenderBox::ApplyStyleSize(const FloatContext& floats) {
  const ComputedStyle* style = GetStyle();
  if (style == nullptr) return;
  auto apply = [&](CssPropertyId id, bool horizontal, LONG start, LONG& end) {
    const CssValue* value = style->GetValue(id);
    const bool autoSize = value == nullptr || value->m_kind == CssKind::kAuto;
    if (floats.m_measuring && (autoSize || value->m_kind == CssKind::kPercentage)) {
      end = start;
    } else if (!autoSize) {
      end = layout::Add(start, std::max(0, ResolveLength(value, horizontal, floats)));
    }
  };
  apply(kWidth, true, m_content.left, m_content.right);
  apply(kHeight, false, m_content.top, m_content.bottom);
}

void RenderBox::ScaleMeasuredPercent(const FloatContext& floats) {
  const ComputedStyle* style = GetStyle();
  if (style == nullptr || !floats.m_measuring) return;
  auto scale = [&](CssPropertyId id, LONG start, LONG& end) {
    const CssValue* value = style->GetValue(id);
    if (value == nullptr || value->m_kind != CssKind::kPercentage) return;
    const double fraction = value->m_number * 0.01;
    // Nothing can hold content at no width at all; such a box keeps its size.
    if (!(fraction > 0.0) || fraction >= 1.0) return;
    end = layout::Add(start, layout::LengthFromDouble((double(end) - start) / fraction));
  };
  scale(kWidth, m_content.left, m_content.right);
  scale(kHeight, m_content.top, m_content.bottom);
}

void RenderBox::EnterBox(FloatContext& floats) {
  Band& band = floats.m_band;
  band.left = layout::Add(band.left, LeftSpacing());
  band.top = layout::Add(band.top, TopSpacing());
  band.right = layout::Sub(band.right, RightSpacing());
  m_content = RECT{band.left, band.top, band.right, band.top};
}

void RenderBox::LeaveBox(FloatContext& floats) {
  Band& band = floats.m_band;
  band.left = layout::Sub(band.left, LeftSpacing());
  band.right = layout::Add(band.right, RightSpacing());
  band.top = layout::Add(band.top, BottomSpacing());
}

void RenderBox::PrepareChildBoxes(FloatContext& floats, BlockBox* containingBlock) {
  ForEachChild([&](RenderBox& child) {
    child.SetContainingBlock(containingBlock);
    if (containingBlock != nullptr && child.AsBlock() != nullptr) {
      containingBlock->m_glueText = nullptr;
      containingBlock->m_lastText = nullptr;
    }
    child.Prepare(floats);
  });
}

void RenderBox::LayoutChildBoxes(FloatContext& floats) {
  ForEachChild([&](RenderBox& child) { child.Layout(floats); });
}

void RenderBox::PaintChildBoxes() {
  ForEachChild([](RenderBox& child) { child.Paint(); });
}

RenderBox* RenderBox::FindBoxAt(POINT point, const Node& node) {
  for (const auto& child : node.Children()) {
    RenderBox* box = BoxOf(child.get());
    if (box == nullptr) {
      if (RenderBox* found = FindBoxAt(point, *child)) return found;
      continue;
    }
    if (box->HitTest(point)) {
      RenderBox* deeper = FindBoxAt(point, *child);
      return deeper != nullptr ? deeper : box;
    }
  }
  return nullptr;
}

FloatContext ViewBand(DocumentView& view) {
  FloatContext floats;
  floats.Reset(view.GetViewWidth(), view.GetViewHeight());
  return floats;
}
