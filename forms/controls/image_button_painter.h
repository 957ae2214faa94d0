// Paints a push button that shows an icon left of its label. Attached to a
// button window it makes the button owner-drawn; the window then hands it
// each drawing request, which it paints off screen and copies in one step.
#pragma once

#include "platform/ui/controls/button.h"
#include "platform/ui/windows.h"

class ImageButtonPainter {
 public:
  static constexpr int kIconSize = 16;
  static constexpr int kGap = 4;

  // Makes the button owner-drawn.
  void Attach(HWND button);
  // The icon (not owned; it must outlive the painter) is shown at once.
  void SetIcon(HICON icon);
  // The frame of a push button, pressed while the item is selected, and the
  // block of icon, gap and label centred on it; a focus rectangle inset by
  // 3 pixels when the item has the focus.
  void Paint(const DRAWITEMSTRUCT& item) const;

 private:
  HWND m_button = nullptr;
  HICON m_icon = nullptr;
  int m_iconWidth = kIconSize;
  int m_iconHeight = kIconSize;
  int m_gap = kGap;
};
