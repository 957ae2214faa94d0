// The window of a wml:do: a push button that runs the do's task on Enter,
// Space or a tap, and that may show an icon left of its label (the back
// arrow of a prev task), painted by an ImageButtonPainter.
#pragma once

#include <memory>

#include "forms/controls/control_windows.h"
#include "forms/controls/image_button_painter.h"

class DoButtonWindow : public PushButtonWindow {
 public:
  using PushButtonWindow::PushButtonWindow;

  // Shows the icon left of the label; the button is owner-drawn from then on.
  void ShowIcon(HICON icon);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<ImageButtonPainter> m_painter;
};
