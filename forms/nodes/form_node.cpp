#include "forms/nodes/form_node.h"

#include "base/text/ascii_no_case.h"
#include "forms/nodes/choice_group.h"
#include "forms/nodes/input_node.h"

FormNode::FormNode(Document* document, Element* element) : ElementNode(document, element) {}

FormNode::~FormNode() = default;

void FormNode::Load() {
  m_action = ReadText(AttrAction);
  m_get = !EqualsNoCaseAscii(std::string_view(m_element->GetAttribute(AttrMethod, "get")), "post");
}

void FormNode::Refresh() {
  for (GroupMap* groups : {&m_checkBoxGroups, &m_radioGroups}) {
    for (auto& [name, group] : *groups) group->ClearItems();
  }
  for (Node* control : m_controls) {
    auto* input = dynamic_cast<InputNode*>(control);
    if (!input || (input->GetTypeCode() != kInputCheckbox && input->GetTypeCode() != kInputRadio)) continue;
    const bool checkBox = input->GetTypeCode() == kInputCheckbox;
    GroupMap& groups = checkBox ? m_checkBoxGroups : m_radioGroups;
    auto it = groups.find(input->GetFieldName());
    bool leader = false;
    if (it == groups.end()) {
      auto group = std::make_unique<ChoiceGroup>(m_document, input->GetElement(), this, checkBox);
      group->SetParent(input->GetParentNode());
      group->Load();
      it = groups.emplace(input->GetFieldName(), std::move(group)).first;
      leader = true;
    }
    it->second->AddItem(&input->GetItem());
    input->SetGroup(it->second.get(), leader);
  }
}

ChoiceGroup* FormNode::FindGroup(WideStringView fieldName, bool checkBoxes) const {
  const GroupMap& groups = checkBoxes ? m_checkBoxGroups : m_radioGroups;
  auto it = groups.find(fieldName);
  return it == groups.end() ? nullptr : it->second.get();
}

void FormNode::ResetControls() {
  std::vector<Node*> pending;
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    const ElementId id = node->GetElementId();
    if (id == ElemForm) continue;
    if (id == ElemInput || id == ElemSelect || id == ElemTextarea) {
      if (auto* control = dynamic_cast<FormControlNode*>(node)) control->Reset();
    }
    const auto& children = node->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
  }
}
