// The base of all render boxes; owned by its DOM node.
#pragma once

class RenderBox {
 public:
  virtual ~RenderBox() = default;
  // Reads margins, borders and paddings from the node's style again (after
  // a dynamic style state changed).
  virtual void ComputeBoxModel() = 0;
};
