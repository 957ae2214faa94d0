// A line break (br): ends the current line and opens the next; an empty
// line still gets the height of one line of text.
#pragma once

#include "render/inline_box.h"

class BreakBox : public InlineBox {
 public:
  using InlineBox::InlineBox;

  BoxKind Kind() const override { return BoxKind::kBreak; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void SelectRange(POINT, POINT) override {}
  void CollectText(TextCollection& request) override;
};
