#include "render/link_focus_item.h"

#include "platform/ui/windows.h"
#include "render/document_view.h"
#include "render/link_box.h"
#include "render/show_rect_message.h"
#include "render/view_controller.h"

bool LinkFocusItem::Execute(int) {
  m_view.GetController().ActivateElement(&m_box.GetNode(), 0);
  return true;
}

void LinkFocusItem::Focus() {
  m_box.GetNode().SetFocused(true);
  const FocusRect rect = GetRect();
  m_view.InvalidateAll();
  if (HWND host = m_view.GetHostWindow()) {
    PostMessageW(host, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_view.GetFocusKeeper()), 1);
    PostShowRect(host, RECT{rect.left, rect.top, rect.right, rect.bottom});
  }
}

void LinkFocusItem::Blur(bool repaint) {
  m_box.GetNode().SetFocused(false);
  if (repaint) m_view.InvalidateAll();
}

bool LinkFocusItem::IsFocusable() {
  const FocusRect rect = GetRect();
  const RECT& visible = m_view.GetVisibleRect();
  return rect.left < visible.right && visible.left < rect.right && rect.top < visible.bottom &&
         visible.top < rect.bottom;
}

FocusRect LinkFocusItem::GetRect() {
  RECT bounds;
  if (m_box.GetPiecesBounds(bounds)) m_rect = FocusRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
  return m_rect;
}
