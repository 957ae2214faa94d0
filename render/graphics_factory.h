// What a window view makes for the styles and boxes of its document:
// fonts, and the program's cursors.
#pragma once

#include <memory>

class ComputedStyle;
class CursorSet;
class DocumentView;
class FontObject;

class GraphicsFactory {
 public:
  virtual ~GraphicsFactory() = default;
  // A new font for the style, owned by the caller.
  virtual std::unique_ptr<FontObject> CreateFont(const ComputedStyle& style, DocumentView& view) = 0;
  // The program-wide cursor set, made on first use.
  virtual CursorSet& GetCursorSet() = 0;
};
