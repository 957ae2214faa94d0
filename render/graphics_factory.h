// What a window view makes for the styles and boxes of its document:
// fonts, the pictures of image boxes, and the program's cursors.
#pragma once

#include <memory>

#include "platform/sys/wide_string.h"

class ComputedStyle;
class CursorSet;
class DocumentView;
class FontObject;
class ImageObject;

class GraphicsFactory {
 public:
  virtual ~GraphicsFactory() = default;
  // A new font for the style, owned by the caller.
  virtual std::unique_ptr<FontObject> CreateFont(const ComputedStyle& style, DocumentView& view) = 0;
  // A new picture for an image box, owned by the caller; `source` as the
  // image node gives it.
  virtual std::unique_ptr<ImageObject> CreateImage(WideStringView source, DocumentView& view) = 0;
  // The program-wide cursor set, made on first use.
  virtual CursorSet& GetCursorSet() = 0;
};
