/*
 * Places an inline box's content into the lines of its containing block and answers geometry
 * questions from the result. Layout runs BeginPlacement, the children and EndPlacement in that
 * order: two marks, each a line index and an offset, record where the content starts and ends, and
 * in between the float band stays narrowed by the box's spacing. PieceOn turns the marks into one
 * rectangle per line, shared by bounds and border painting. Rectangles are computed from the lines
 * on request, so they follow a line that moves later.
 */
#include "render/inline_box.h"

#include <algorithm>

#include "render/block_box.h"
#include "render/layout_limits.h"
#include "render/paint/border_painter.h"
#include "render/text_box.h"
#include "style/computed_style.h"

void InlineBox::Prepare(FloatContext& floats) {
  ComputeBoxModel(floats);
  PrepareChildBoxes(floats, m_containingBlock);
}

void InlineBox::Layout(FloatContext& floats) {
  // Inline content never shares a line with a block: starting on the
  // block's line would stretch the box's (and a link's focus) rectangle
  // back over the block.
  if (m_containingBlock != nullptr) {
    LineList& lines = m_containingBlock->Lines();
    if (lines.Current() != nullptr && lines.Current()->HoldsBlock()) lines.NewLine(floats, 0);
  }
  BeginPlacement(floats);
  LayoutChildBoxes(floats);
  EndPlacement(floats);
}

void InlineBox::BeginPlacement(FloatContext& floats) {
  // With -1 a box that has no containing block lies on no line, because LineAt(-1) gives null.
  m_firstLine = -1;
  m_startX = 0;
  m_lastLine = -1;
  m_endX = 0;
  // EndPlacement takes the left and right spacing back with the same values; the top is not taken
  // back, as top and bottom spacing both push the band down.
  Band& band = floats.m_band;
  band.left = layout::Add(band.left, LeftSpacing());
  band.top = layout::Add(band.top, TopSpacing());
  band.right = layout::Sub(band.right, RightSpacing());
  if (m_containingBlock == nullptr) return;
  LineList& lines = m_containingBlock->Lines();
  LineBox& line = lines.CurrentOrNew(floats, 0);
  // Placing nothing still clears the line's empty flag, so Fits measures the real room from here
  // on.
  line.Add(0, 0);
  m_firstLine = lines.Count() - 1;
  m_startX = line.GetUsedWidth();
  const std::int32_t rightSpacing = RightSpacing();
  if (rightSpacing >= 1 && m_containingBlock->m_lastText != nullptr) {
    m_containingBlock->m_lastText->GrowCarry(rightSpacing);
  }
}

void InlineBox::EndPlacement(FloatContext& floats) {
  if (m_containingBlock != nullptr) {
    LineList& lines = m_containingBlock->Lines();
    if (LineBox* line = lines.Current()) {
      m_lastLine = lines.Count() - 1;
      // Read before the right spacing is added, so that spacing uses up room on the line but stays
      // outside the box's piece.
      m_endX = line->GetUsedWidth();
      line->Add(RightSpacing(), 0);
    }
  }
  Band& band = floats.m_band;
  band.left = layout::Sub(band.left, LeftSpacing());
  band.right = layout::Add(band.right, RightSpacing());
  band.top = layout::Add(band.top, BottomSpacing());
}

const LineBox* InlineBox::LineAt(int index) const {
  return m_containingBlock ? m_containingBlock->Lines().At(index) : nullptr;
}

// Example: a box starts at 40 on a line used up to 200 and ends at 25 on the next, both lines with
// left 10. Its pieces run from 50 to 210 and from 10 to 35.
RECT InlineBox::PieceOn(int index) const {
  const LineBox* line = LineAt(index);
  if (line == nullptr) return RECT{0, 0, 0, 0};
  const std::int32_t left = index == m_firstLine ? layout::Add(line->left, m_startX) : line->left;
  const std::int32_t right = layout::Add(line->left, index == m_lastLine ? m_endX : line->GetUsedWidth());
  return RECT{left, line->top, right, line->bottom};
}

bool InlineBox::GetPiecesBounds(RECT& bounds) const {
  if (LineAt(m_firstLine) == nullptr) return false;
  bounds = PieceOn(m_firstLine);
  for (int index = m_firstLine + 1; index <= m_lastLine && LineAt(index) != nullptr; ++index) {
    const RECT piece = PieceOn(index);
    bounds.left = std::min(bounds.left, piece.left);
    bounds.top = std::min(bounds.top, piece.top);
    bounds.right = std::max(bounds.right, piece.right);
    bounds.bottom = std::max(bounds.bottom, piece.bottom);
  }
  return true;
}

// Joins the start mark to the end mark without a union, so a wrapped box can have its right before
// its left; GetPiecesBounds gives the enclosing rectangle. A box on no line answers with
// m_content.
RECT InlineBox::GetRect() {
  const LineBox* first = LineAt(m_firstLine);
  const LineBox* last = LineAt(m_lastLine);
  if (first == nullptr || last == nullptr) return m_content;
  return RECT{layout::Add(first->left, m_startX), first->top, layout::Add(last->left, m_endX), last->bottom};
}

bool InlineBox::HitTest(POINT point) {
  if (LineAt(m_firstLine) == nullptr) return false;
  // The 64-bit parameters keep the edge sums from overflowing; right and bottom are exclusive.
  auto inside = [&](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  };
  for (int index = m_firstLine; index <= m_lastLine; ++index) {
    const LineBox* line = LineAt(index);
    if (line == nullptr) break;
    const std::int64_t left = line->left;
    if (index == m_firstLine) {
      const std::int64_t right = left + (index == m_lastLine ? m_endX : line->GetUsedWidth());
      if (inside(left + m_startX, line->top, right, line->bottom)) return true;
      continue;
    }
    const std::int64_t right = index == m_lastLine ? left - 1 + m_endX : left + line->GetUsedWidth() + 1;
    if (inside(left - 1, std::int64_t(line->top) - 1, right, std::int64_t(line->bottom) + 1)) return true;
  }
  return false;
}

void InlineBox::Paint() {
  const BoxEdges& borders = GetBorder();
  const BoxEdges& padding = GetPadding();
  const ComputedStyle* style = GetStyle();
  if (!IsHidden() && !borders.IsZero() && style != nullptr && LineAt(m_firstLine) != nullptr) {
    for (int index = m_firstLine; index <= m_lastLine && LineAt(index) != nullptr; ++index) {
      RECT piece = PieceOn(index);
      // The frame lies outside the line's rectangle: with padding 2 and border 1, a piece from 100
      // to 120 is framed from 97 to 123.
      piece.top = layout::Sub(piece.top, padding.top + borders.top);
      piece.bottom = layout::Add(piece.bottom, padding.bottom + borders.bottom);
      // A wrapped box stays open where it breaks: the left side belongs to the first piece and the
      // right side to the last.
      BoxEdges sides{0, borders.top, 0, borders.bottom};
      if (index == m_firstLine) {
        piece.left = layout::Sub(piece.left, padding.left + borders.left);
        sides.left = borders.left;
      }
      if (index == m_lastLine) {
        piece.right = layout::Add(piece.right, padding.right + borders.right);
        sides.right = borders.right;
      }
      PaintBorders(GetView(), *style, piece, sides);
    }
  }
  // Runs even when the box is hidden or has no border, and after the frame, so children are drawn
  // over it.
  PaintChildBoxes();
}
