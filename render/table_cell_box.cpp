/*
 * Measures a table cell and lays it out, both through Layout. Preparing runs a trial layout with
 * no width to give and keeps the resulting content width, plus padding and border, as the minimum.
 * The real layout keeps the content size set beforehand, except where the cell's own style gives a
 * length.
 */
#include "render/table_cell_box.h"

#include "render/layout_limits.h"
#include "style/computed_style.h"

void TableCellBox::Prepare(FloatContext& floats) {
  BlockBox::Prepare(floats);
  const BoxEdges& padding = GetPadding();
  const BoxEdges& border = GetBorder();
  m_horizontalExtras = layout::Add(layout::Add(padding.left, padding.right), border.left, border.right);
  m_verticalExtras = layout::Add(layout::Add(padding.top, padding.bottom), border.top, border.bottom);
  // The narrowest layout: no room at all, so every line holds one fragment.
  const Band savedBand = floats.m_band;
  const std::uint8_t savedMeasuring = floats.m_measuring;
  const std::int32_t savedMargin = floats.m_pendingBottomMargin;
  floats.m_band = Band{0, 0, 0, layout::kCoordLimit};
  floats.m_measuring = 1;
  Layout(floats);
  m_minimumWidth = layout::Add(layout::Sub(m_content.right, m_content.left), m_horizontalExtras);
  // Undo what the trial layout changed, so that later boxes do not inherit the zero-width band.
  floats.m_band = savedBand;
  floats.m_measuring = savedMeasuring;
  floats.m_pendingBottomMargin = savedMargin;
}

void TableCellBox::Layout(FloatContext& floats) {
  BeginLayout(floats);
  EnterBox(floats);
  const Band savedBand = floats.m_band;
  const ComputedStyle* style = GetStyle();
  // A length moves both the content edge and the band: start 10 and 50px give 60. Auto and
  // percentages keep the edge already set, or collapse to nothing while measuring.
  auto apply = [&](CssPropertyId id, bool horizontal, LONG start, LONG& end, std::int32_t& bandEnd) {
    const CssValue* value = style != nullptr ? style->GetValue(id) : nullptr;
    const bool flexible = value == nullptr || value->m_kind == CssKind::kAuto || value->m_kind == CssKind::kPercentage;
    if (!flexible) {
      end = layout::Add(start, std::max(0, ResolveLength(value, horizontal, floats)));
      bandEnd = end;
    } else if (floats.m_measuring) {
      end = start;
    }
  };
  apply(kWidth, true, m_content.left, m_content.right, floats.m_band.right);
  apply(kHeight, false, m_content.top, m_content.bottom, floats.m_band.bottom);
  // Set outer floats aside so the children do not flow around them; putting the list back also
  // drops the cell's own floats.
  std::vector<FloatArea> floatAreas = std::move(floats.m_floatAreas);
  floats.m_floatAreas.clear();
  LayoutChildBoxes(floats);
  floats.m_floatAreas = std::move(floatAreas);
  FinishLines(floats);
  floats.m_band = savedBand;
  LeaveBox(floats);
}

void TableCellBox::SetContentWidth(std::int32_t width) { m_content.right = layout::Add(m_content.left, width); }

void TableCellBox::SetContentHeight(std::int32_t height) { m_content.bottom = layout::Add(m_content.top, height); }
