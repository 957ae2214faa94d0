// What the document view asks of the browser controller that owns it: the
// scroll position saved with the current history entry, opening a tapped
// link, and activating a link or control. The controller
// implements it; the view never sees the controller's own class.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

class Node;

class ViewController {
 public:
  virtual ~ViewController() = default;
  // (0, 0) when the entry saved none.
  virtual void GetEntryScroll(std::int32_t& x, std::int32_t& y) = 0;
  // Opens a tapped link's address as the page wrote it, its variables not
  // yet substituted, as activating the link opens it.
  virtual void OpenLink(const WideString& href) = 0;
  // Follows a link or runs the task of the element.
  virtual void ActivateElement(Node* element, int flag) = 0;
};
