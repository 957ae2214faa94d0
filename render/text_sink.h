// What the boxes write the selected text to when it is copied: the text
// and the line breaks between blocks, table cells and rows.
#pragma once

#include "platform/sys/wide_string.h"

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void AddText(WideStringView text) = 0;
  virtual void LineBreak() = 0;
  // Whether any text was collected yet.
  virtual bool HasText() const = 0;
};
