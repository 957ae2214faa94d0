/*
 * Breaks a line through the containing block's line list: it makes sure the current line has
 * height, then opens a new one.
 */
#include "render/break_box.h"

#include <utility>

#include "render/block_box.h"
#include "render/paint/text_painter.h"
#include "render/text_sink.h"

void BreakBox::Prepare(FloatContext& floats) {
  InlineBox::Prepare(floats);
  const SIZE size = GetStyle() ? MeasureText(GetView(), u"M", *GetStyle()) : SIZE{0, 0};
  m_content = RECT{0, 0, size.cx, size.cy};
  if (m_containingBlock != nullptr) m_containingBlock->m_glueText = nullptr;
}

void BreakBox::Layout(FloatContext& floats) {
  BeginPlacement(floats);
  if (m_containingBlock != nullptr) {
    LineList& lines = m_containingBlock->Lines();
    const std::int32_t height = m_content.bottom;
    LineBox& line = lines.CurrentOrNew(floats, 0);
    if (line.GetUsedWidth() == 0) line.Add(0, height);
    // The new line gets its height at once, so it has room even if nothing follows the break.
    lines.NewLine(floats, 0).Add(0, height);
    BlockBox::EndMarginCollapse(floats);
  }
  LayoutChildBoxes(floats);
  EndPlacement(floats);
}

void BreakBox::CollectText(TextCollection& request) {
  POINT first = request.anchor;
  POINT second = request.end;
  // The anchor may lie below or right of the end when the selection runs backwards; the two are
  // put in reading order, top first and then left, for the overlap test.
  const bool swap = second.y < first.y || (second.y == first.y && second.x < first.x);
  if (swap) std::swap(first, second);
  if (const LineBox* line = LineAt(m_firstLine)) {
    if (line->bottom >= first.y && line->top <= second.y) request.sink.LineBreak();
  }
  RenderBox::CollectText(request);
}
