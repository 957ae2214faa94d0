// How a link box takes part in the keyboard focus: focusing marks the
// link node focused (its :focus style) and asks the host window to bring
// the link's rectangle into view; activating follows the link.
#pragma once

#include "markup/dom/focus_item.h"

class DocumentView;
class LinkBox;

class LinkFocusItem : public FocusItem {
 public:
  LinkFocusItem(LinkBox& box, DocumentView& view) : m_box(box), m_view(view) {}

  // Follows the link, whatever the command.
  bool Execute(int command) override;
  void Focus() override;
  void Blur(bool repaint) override;
  bool IsFocusable() override;
  // The bounds of the link's pieces on its lines, in page coordinates.
  FocusRect GetRect() override;

 private:
  LinkBox& m_box;
  DocumentView& m_view;
  FocusRect m_rect;
};
