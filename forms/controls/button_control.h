// The Browse button of a file input: it asks for a file with the platform's
// open-file dialog and puts the chosen path into the input.
#pragma once

#include "forms/controls/native_control_base.h"

class FileInputNode;

class ButtonControl : public NativeControlBase {
 public:
  // `edit` is the input's edit control, left of the button.
  ButtonControl(DocumentView& view, FileInputNode& node, NativeControl& edit);

  void CreateWindow() override;
  void LoadValue() override {}
  ControlSize GetPreferredSize() override;

  // Shows the open-file dialog; a chosen file becomes the input's path.
  void Browse();

 protected:
  FocusEntry* GetFocusKey() const override;
  std::int32_t OffsetInBox() override { return m_edit.GetWidth(); }

 private:
  FileInputNode& m_file;
  NativeControl& m_edit;
};
