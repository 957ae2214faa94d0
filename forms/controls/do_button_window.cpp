#include "forms/controls/do_button_window.h"

void DoButtonWindow::ShowIcon(HICON icon) {
  if (m_painter == nullptr) {
    m_painter = std::make_unique<ImageButtonPainter>();
    m_painter->Attach(Handle());
  }
  m_painter->SetIcon(icon);
}

LRESULT DoButtonWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == OCM_DRAWITEM && m_painter != nullptr && lParam != 0) {
    m_painter->Paint(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return PushButtonWindow::OnMessage(message, wParam, lParam);
}
