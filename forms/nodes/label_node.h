// label: its access key brings the label into view.
#pragma once

#include "markup/dom/focus_manager.h"
#include "markup/dom/node.h"

class LabelNode : public ElementNode, public PolymorphicBase, public AccessKeyTarget {
 public:
  using ElementNode::ElementNode;
  void Load() override;
  // Scrolls the label's own box into view; the labelled control is neither
  // focused nor activated.
  bool Activate() override;
};
