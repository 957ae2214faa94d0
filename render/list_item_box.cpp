/*
 * Lays out a list item as a block and puts a bullet or text marker beside one of its lines.
 * Prepare builds and measures the marker text, Layout uses that width for the inside indent and
 * then picks the marker's line, and Paint draws to the left of that line. The marker thus takes no
 * room on the line itself: with position inside, the indent makes the space for it.
 */
#include "render/list_item_box.h"

#include <vector>

#include "render/document_view.h"
#include "render/layout_limits.h"
#include "render/list_marker.h"
#include "render/paint/shape_painter.h"
#include "render/paint/text_painter.h"
#include "style/computed_style.h"

namespace {

constexpr int kPositionInside = 0;
constexpr std::int32_t kBulletIndent = 17;
constexpr std::int32_t kMarkerGap = 6;

}  // namespace

int ListItemBox::ListType() const { return Keyword(kListStyleType, ListStyle::kDisc); }

void ListItemBox::Prepare(FloatContext& floats) {
  BlockBox::Prepare(floats);
  WideString text;
  const ComputedStyle* style = GetStyle();
  // MarkerText returns false for bullets and none and leaves the members as they were, which is
  // why Paint decides by type first.
  if (style != nullptr && MarkerText(ListType(), m_node->GetListNumber(), text)) {
    m_markerText.Assign(text);
    m_markerWidth = GetTextWidth(GetView(), text, *style);
  }
}

void ListItemBox::Layout(FloatContext& floats) {
  BeginLayout(floats);
  EnterBox(floats);
  // Saved after EnterBox, so that LeaveBox finds the band without the width changes made below.
  const Band saved = floats.m_band;
  ApplyStyleSize(floats);
  NarrowBandToWidth(floats);
  const int type = ListType();
  std::int32_t indent = 0;
  if (Keyword(kListStylePosition, 1) == kPositionInside) {
    // The bullet types are the lowest constants, 0 to 2. A text marker 12 pixels wide indents by
    // 12 + 6 = 18.
    if (type <= ListStyle::kSquare) indent = kBulletIndent;
    else if (type != ListStyle::kNone) indent = layout::Add(m_markerWidth, kMarkerGap);
  }
  floats.m_band.left = layout::Add(floats.m_band.left, indent);
  LayoutChildBoxes(floats);
  floats.m_band.left = layout::Sub(floats.m_band.left, indent);
  m_markerBlock = nullptr;
  m_markerLine = -1;
  if (m_lines.Empty()) {
    // An item without content still gets a line, so the marker has something to stand beside.
    m_lines.NewLine(floats, indent);
    m_markerBlock = this;
    m_markerLine = 0;
  } else {
    FindMarkerLine();
  }
  FinishLines(floats);
  ScaleMeasuredPercent(floats);
  floats.m_band = saved;
  LeaveBox(floats);
}

// Example: if the item's first line holds a div and the div's first line holds a paragraph with
// text, the marker goes to the paragraph's first line. If no block begins with inline content, the
// last block found with lines keeps it.
void ListItemBox::FindMarkerLine() {
  m_markerBlock = this;
  m_markerLine = 0;
  if (!m_lines.At(0)->HoldsBlock()) return;
  // Depth first, in document order.
  std::vector<const Node*> pending;
  // Pushed in reverse, so the first child is popped first.
  for (auto it = m_node->Children().rbegin(); it != m_node->Children().rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    RenderBox* box = BoxOf(node);
    BlockBox* block = box != nullptr ? box->AsBlock() : nullptr;
    if (block != nullptr && !block->Lines().Empty()) {
      m_markerBlock = block;
      m_markerLine = 0;
      if (!block->Lines().At(0)->HoldsBlock()) return;
    }
    for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) pending.push_back(it->get());
  }
}

const LineBox* ListItemBox::GetMarkerLine() const {
  // Looked up on each call, because a pointer to a line would dangle once the list reallocates.
  return m_markerBlock != nullptr ? m_markerBlock->Lines().At(m_markerLine) : nullptr;
}

void ListItemBox::Paint() {
  BlockBox::Paint();
  const LineBox* line = GetMarkerLine();
  const ComputedStyle* style = GetStyle();
  if (IsHidden() || line == nullptr || style == nullptr) return;
  const int type = ListType();
  if (type <= ListStyle::kSquare) {
    const std::int32_t middle = static_cast<std::int32_t>((std::int64_t(line->top) + line->bottom) / 2);
    // A 6 by 6 box: on a line from 100 to 120 the middle is 110 and the bullet spans 107 to 113.
    PaintListMarker(GetView(), *style, RECT{line->left - 15, middle - 3, line->left - 9, middle + 3});
  } else if (const WideStringView marker = m_markerText.View(); type != ListStyle::kNone && !marker.empty()) {
    const RECT rect{layout::Sub(line->left, layout::Add(m_markerWidth, kMarkerGap)), line->top, line->right,
                    line->bottom};
    DrawStyledText(GetView(), marker.data(), static_cast<int>(marker.size()), *style, rect, true);
  }
}
