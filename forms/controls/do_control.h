// The control of a wml:do: a push button labelled with the do's label that
// runs its task. A do whose task is prev shows a back arrow before the
// label. Do buttons stay enabled when the settings disable form controls.
#pragma once

#include "forms/controls/native_control_base.h"

class DoNode;

class DoControl : public NativeControlBase {
 public:
  DoControl(DocumentView& view, DoNode& node);

  // The activate command (Enter on the page) runs the task and answers
  // true; the edit commands (cut, copy, paste ...) are not a button's and
  // answer false, so an edit menu never runs a task.
  bool Execute(int command) override;
  void CreateWindow() override;
  // A do shows no value.
  void LoadValue() override {}
  // The label's extent and the button's edge, never less than the window's
  // present size (which holds the icon's room).
  ControlSize GetPreferredSize() override;

 private:
  DoNode& m_do;
};

// The back arrow of prev tasks (icon 10015), loaded once per run at
// 16 x 16 and shared by every do button; null when it cannot be read.
HICON PrevTaskIcon();
