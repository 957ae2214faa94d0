// The box of a select: it makes the select's list control and fills its
// rows from the node's entries.
#pragma once

#include "forms/controls/control_box.h"

class OptionList;
class SelectNode;

class SelectControlBox : public ControlBox {
 public:
  using ControlBox::ControlBox;

  // One row per entry of the node, in order: an option row for each
  // option, a label row for each optgroup with the group's options
  // indented after it. Every other node below the select gives no entry and
  // so no row.
  static void FillOptionList(const SelectNode& node, OptionList& list);

 protected:
  std::unique_ptr<NativeControl> CreateControl() override;
};
