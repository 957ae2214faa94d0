#include "forms/nodes/choice_group.h"

#include "forms/nodes/input_node.h"

ChoiceGroup::ChoiceGroup(Document* document, Element* input, FormNode* form, bool multiple)
    : OptionListNode(document, input, this) {
  m_multiple = multiple;
  m_form = form;
  m_registered = false;
}

void ChoiceGroup::AddItem(CheckableItem* item) { m_entries.push_back({item, nullptr, nullptr}); }

void ChoiceGroup::OnItemClicked(CheckableItem* item) {
  const bool state = !item->IsSelected();
  if (state && !IsMultiple()) DeselectAll();
  item->SetSelected(state);
  Commit();
}
