// Inline-level boxes own no lines: their content goes into the lines of
// their containing block, and the box remembers where it begins (line
// index and offset from the line's left edge) and where it ends.
#pragma once

#include "render/render_box.h"

struct LineBox;

class InlineBox : public RenderBox {
 public:
  using RenderBox::RenderBox;

  BoxKind Kind() const override { return BoxKind::kInline; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void Paint() override;
  bool HitTest(POINT point) override;
  RECT GetRect() override;

  // Indents the band by the box's left spacing and records where the
  // content begins; EndPlacement records its end and adds the right spacing.
  void BeginPlacement(FloatContext& floats);
  void EndPlacement(FloatContext& floats);

  // The bounds of the box's pieces on all its lines; false (and nothing
  // written) when the box lies on no line.
  bool GetPiecesBounds(RECT& bounds) const;

  int GetFirstLine() const { return m_firstLine; }
  std::int32_t GetStartX() const { return m_startX; }
  int GetLastLine() const { return m_lastLine; }
  std::int32_t GetEndX() const { return m_endX; }

 protected:
  // The containing block's line, or null.
  const LineBox* LineAt(int index) const;
  // The rectangle of the box's piece on line `index`, from its start (first
  // line) or the line's left to its end (last line) or the used width.
  RECT PieceOn(int index) const;

  int m_firstLine = 0;
  std::int32_t m_startX = 0;
  int m_lastLine = 0;
  std::int32_t m_endX = 0;
};

// The box of a form element: an inline box of its own kind.
class FormBox : public InlineBox {
 public:
  using InlineBox::InlineBox;
  BoxKind Kind() const override { return BoxKind::kForm; }
};
