// One selectable entry (an option, or a radio button or check box of a
// choice group) and the single-or-multiple mode of the lists they are in.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

class OptionItem {
 public:
  virtual ~OptionItem() = default;

  virtual void SetSelected(bool selected) { m_selected = selected; }
  bool IsSelected() const { return m_selected; }
  // The value; with `textFallback` the display text when the value is empty.
  WideString GetValue(bool textFallback) const;
  const WideString& GetOwnValue() const { return m_value; }
  // The display text (empty for inputs).
  virtual WideString GetText() const { return WideString(); }
  void SaveSelection() { m_savedSelected = m_selected; }
  void RestoreSelection() { SetSelected(m_savedSelected); }

 protected:
  bool m_selected = false;
  WideString m_value;
  bool m_savedSelected = false;
};

class SelectionMode {
 public:
  bool IsMultiple() const { return m_multiple; }

 protected:
  bool m_multiple = false;
};
