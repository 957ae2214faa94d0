// The radio buttons (a single selection) or check boxes (a multiple one) of
// one form with one field name, gathered by the form into a list that
// behaves like a select. A group is no element of the page: it never gets a
// box or a native control and does not join the focus order.
#pragma once

#include "forms/nodes/option_list_node.h"

class CheckableItem;

class ChoiceGroup : public SelectionMode, public OptionListNode {
 public:
  // `input` is the element of the input that made the group, whose names
  // the group takes.
  ChoiceGroup(Document* document, Element* input, FormNode* form, bool multiple);

  using OptionListNode::IsMultiple;

  void AddItem(CheckableItem* item);
  void ClearItems() { m_entries.clear(); }
  // The click of an item's button: turns it over; turning a radio button on
  // first turns the others off; then the variables follow.
  void OnItemClicked(CheckableItem* item);

 protected:
  void BindForRefresh() override { BindVariable(true); }
};
