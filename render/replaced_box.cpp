#include "render/replaced_box.h"

#include "render/block_box.h"
#include "render/layout_limits.h"

void ReplacedBox::Layout(FloatContext& floats) {
  const Band savedBand = floats.m_band;
  const std::uint8_t measuring = floats.m_measuring;
  // Percentages resolve even while a table cell measures.
  floats.m_measuring = 0;
  ApplyStyleSize(floats);
  floats.m_measuring = measuring;
  if (m_containingBlock != nullptr) {
    m_containingBlock->m_afterSpace = false;
    m_containingBlock->m_glueText = nullptr;
    const std::int32_t width = layout::Sub(m_content.right, m_content.left);
    const std::int32_t outerWidth = layout::Add(width, LeftSpacing(), RightSpacing());
    LineList& lines = m_containingBlock->Lines();
    if (!lines.CurrentOrNew(floats, outerWidth).Fits(outerWidth)) lines.NewLine(floats, outerWidth);
    BeginPlacement(floats);
    if (LineBox* line = lines.Current()) line->Add(width, layout::Sub(m_content.bottom, m_content.top));
    BlockBox::EndMarginCollapse(floats);
    LayoutChildBoxes(floats);
    EndPlacement(floats);
  }
  m_content.right = layout::Sub(m_content.right, m_content.left);
  m_content.left = 0;
  floats.m_band = savedBand;
}

RECT ReplacedBox::GetPlacedRect() {
  const LineBox* line = LineAt(m_firstLine);
  if (line == nullptr) return m_content;
  RECT placed = m_content;
  const std::int32_t dx = layout::Add(line->left, m_startX);
  placed.left = layout::Add(placed.left, dx);
  placed.right = layout::Add(placed.right, dx);
  placed.top = layout::Add(placed.top, line->top);
  placed.bottom = layout::Add(placed.bottom, line->top);
  return placed;
}

void ReplacedBox::Paint() {
  if (m_containingBlock != nullptr && !IsHidden()) PaintAt(GetPlacedRect());
  InlineBox::Paint();
}
