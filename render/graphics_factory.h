// Makes the fonts of a view.
#pragma once

class ComputedStyle;
class DocumentView;
class FontObject;

class GraphicsFactory {
 public:
  virtual ~GraphicsFactory() = default;
  // A new font for the style, owned by the caller; null when none can be made.
  virtual FontObject* CreateFont(const ComputedStyle& style, DocumentView& view) = 0;
};
