// The control of an input: an edit field (text, password, and the edit of a
// file input), a push button (submit, reset, button, image), a check box or
// a radio button; a hidden input has no window.
#pragma once

#include "forms/controls/native_control_base.h"
#include "platform/sys/wide_string.h"

class InputNode;

class InputControl : public NativeControlBase {
 public:
  InputControl(DocumentView& view, InputNode& node);

  void CreateWindow() override;
  // Shows the current value in an edit; the window keeps its caret when it
  // already shows it.
  void LoadValue() override;
  ControlSize GetPreferredSize() override;

 protected:
  bool IsTextControl() const override;

 private:
  void CreateEdit(DWORD style);
  // The text an edit shows: the current value, or the initial one.
  WideString ShownValue() const;
  void CreatePushButton(const WideString& label);
  // The label of a push button: the value with its first character in
  // upper case; "Submit" or "Reset" for those without a value.
  WideString Label() const;

  InputNode& m_input;
};

// Whether the settings ask for control windows to be created disabled
// (bit 1 of the interaction level).
bool AreControlsDisabled();
// The disabled window style when they do, else 0.
DWORD DisabledStyle();
// `text` with its first character in upper case.
WideString CapitaliseFirst(WideStringView text);
// The text into an edit window, keeping its caret when it shows it already.
void ShowText(HWND window, const WideString& text);
