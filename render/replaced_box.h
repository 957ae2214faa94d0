// A box that occupies a rectangle of its own on a line (a picture, a native
// control). Its content rectangle is relative, (0, 0, width, height); its
// place on the page comes from the line that holds it.
#pragma once

#include "render/inline_box.h"

class ReplacedBox : public InlineBox {
 public:
  using InlineBox::InlineBox;

  void Layout(FloatContext& floats) override;
  void Paint() override;
  // Draws the content into the rectangle (page coordinates).
  virtual void PaintAt(const RECT& rect) = 0;
  // The content rectangle at its place on its first line.
  virtual RECT GetPlacedRect();
};
