// Block-level boxes: a block owns the lines its content is placed into,
// takes a line of its containing block for itself, collapses its top
// margin with the bottom margin before it, and aligns its lines. The root
// box (body, wml:card) paints its background down to the page's end.
#pragma once

#include "render/line_box.h"
#include "render/render_box.h"
#include "render/text_finder.h"

class TextBox;

class BlockBox : public RenderBox {
 public:
  BlockBox(DocumentView& view, Node& node);

  BoxKind Kind() const override { return BoxKind::kBlock; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void Paint() override;
  BlockBox* AsBlock() override { return this; }
  bool HitTest(POINT point) override;
  void CollectText(TextCollection& request) override;
  void Offset(std::int32_t dx, std::int32_t dy) override;

  // Height to the lowest line; the width only grows to the widest line.
  virtual void FitToContent();
  virtual void PaintChildren();
  // Band to the last line, fit, take the parent line's room, align.
  virtual void FinishLines(FloatContext& floats);

  // Collapses the top margin, clears the lines and opens this box's line
  // in its containing block.
  void BeginLayout(FloatContext& floats);
  void PlaceInParent(FloatContext& floats);
  void AlignLines();
  // Inline content took room on a line: the bottom margin of the block
  // before it no longer collapses with the next block's top margin.
  static void EndMarginCollapse(FloatContext& floats) { floats.m_pendingBottomMargin = 0; }

  LineList& Lines() { return m_lines; }
  const LineList& Lines() const { return m_lines; }
  // The line of the containing block that holds this box; -1 for none.
  int GetParentLine() const { return m_parentLine; }

  // Text flow state carried from one text box to the next (see TextBox).
  // A block child ends the run: no text is glued or carried over it.
  TextBox* m_glueText = nullptr;
  TextBox* m_lastText = nullptr;
  bool m_afterSpace = false;

 protected:
  // Moves the content rectangle and the lines, not the children.
  void OffsetOwn(std::int32_t dx, std::int32_t dy);
  // A definite width narrows the band the content flows in; answers the
  // band's right edge to restore.
  std::int32_t NarrowBandToWidth(FloatContext& floats);
  // Background over `backgroundRect` and borders around the border box,
  // when the content is not empty and the box is in the paint rectangle.
  void PaintDecorations(bool backgroundOverBorderBox);
  bool OverlapsPaintRect(const RECT& rect) const;

  // Beside the flag above rather than after the lines: 8 bytes less a box.
  int m_parentLine = -1;
  LineList m_lines;
};

class RootBox : public BlockBox {
 public:
  using BlockBox::BlockBox;
  BoxKind Kind() const override { return BoxKind::kRoot; }
  void Paint() override;
  // Find in page from the match in `matchStart`/`matchEnd` (none: from the
  // page's start, or its end backwards); a match found is selected and
  // stored there. Nonzero when found; the positions stay otherwise.
  int FindText(WideStringView text, TextPosition& matchStart, TextPosition& matchEnd, bool matchCase, bool wholeWord,
               bool backward);
};
