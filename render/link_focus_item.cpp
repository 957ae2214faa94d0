/*
 * Connects a link box to keyboard focus: it marks the node, repaints the view and reports the
 * link's rectangle from the box's current pieces.
 */
#include "render/link_focus_item.h"

#include "render/document_view.h"
#include "render/link_box.h"
#include "render/view_controller.h"

bool LinkFocusItem::Execute(int) {
  m_view.GetController().ActivateElement(&m_box.GetNode(), 0);
  return true;
}

void LinkFocusItem::Focus() {
  m_box.GetNode().SetFocused(true);
  const FocusRect rect = GetRect();
  m_view.InvalidateAll();
  m_view.ShowFocusedRect(rect);
}

void LinkFocusItem::Blur(bool repaint) {
  m_box.GetNode().SetFocused(false);
  if (repaint) m_view.InvalidateAll();
}

// Depends on the scroll position, so the answer can change without a new layout.
bool LinkFocusItem::IsFocusable() { return m_view.IsVisible(GetRect()); }

FocusRect LinkFocusItem::GetRect() {
  RECT bounds;
  // While the box lies on no line, the last known rectangle is kept.
  if (m_box.GetPiecesBounds(bounds)) m_rect = FocusRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
  return m_rect;
}
