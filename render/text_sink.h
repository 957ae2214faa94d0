// What the boxes write the selected text to when it is copied: the text
// and the line breaks between blocks, table cells and rows.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/gdi/geometry.h"

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Brackets one collection: the selection's two points.
  virtual void Begin(POINT /*anchor*/, POINT /*end*/) {}
  // True when the collected text was delivered.
  virtual bool Finish() { return true; }
  virtual void AddText(WideStringView text) = 0;
  virtual void LineBreak() = 0;
  // Whether any text was collected yet.
  virtual bool HasText() const = 0;
};
