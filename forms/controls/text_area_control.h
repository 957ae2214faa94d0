// The control of a textarea: a multi-line edit that keeps its node's value
// in step with every change.
#pragma once

#include "forms/controls/native_control_base.h"

class TextAreaNode;

class TextAreaControl : public NativeControlBase {
 public:
  TextAreaControl(DocumentView& view, TextAreaNode& node);

  void CreateWindow() override;
  void LoadValue() override;
  ControlSize GetPreferredSize() override;

 protected:
  bool IsTextControl() const override { return true; }

 private:
  // The text the edit shows: the current value, or the initial one.
  WideString ShownValue() const;

  TextAreaNode& m_textArea;
};
