#include "forms/nodes/select_node.h"

#include <algorithm>

#include "base/text/ascii_no_case.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/text_node.h"

void OptionNode::Load() {
  m_selected = std::string_view(m_element->GetAttribute(AttrSelected, "")) == "selected";
  m_value = m_document->SubstituteShown(ReadText(AttrValue));
  m_onpick = ReadText(AttrWmlOnpick);
}

WideString OptionNode::GetText() const {
  WideString text;
  ForEachNode(const_cast<OptionNode*>(this), [&](Node* node) {
    if (auto* run = dynamic_cast<TextNode*>(node)) text += run->GetText();
  });
  return text;
}

bool OptionNode::HasOnpick() const {
  if (!m_onpick.empty()) return true;
  for (const auto& child : m_element->Children()) {
    if (child->Id() == ElemWmlOnevent && std::string_view(child->GetAttribute(AttrType, "")) == "onpick") {
      return true;
    }
  }
  return false;
}

void SelectNode::Load() {
  FormControlNode::Load();
  m_valueDefault = ReadText(AttrWmlValue);
  m_indexVariableName = ReadText(AttrWmlIname);
  // A WML deck's select without ivalue starts from index 0: no index.
  if (m_element->FindAttribute(AttrWmlIvalue)) {
    m_indexDefault = ReadSystemText(AttrWmlIvalue);
  } else {
    m_indexDefault.clear();
    if (m_element->InWmlContext()) m_indexDefault.push_back(u'0');
  }
  m_size = ReadInt(AttrSize, 0);
  const std::string_view multiple = m_element->GetAttribute(AttrMultiple, "");
  m_multiple = EqualsNoCaseAscii(multiple, "multiple") || EqualsNoCaseAscii(multiple, "true");
  if (m_multiple && m_size == 0) m_size = 4;
  BuildOptionList();
}

void SelectNode::BuildOptionList() {
  m_entries.clear();
  struct Pending {
    Node* node;
    OptGroupNode* group;
  };
  std::vector<Pending> pending;
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) pending.push_back({it->get(), nullptr});
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    OptGroupNode* group = at.group;
    if (auto* option = dynamic_cast<OptionNode*>(at.node)) {
      m_entries.push_back({option, group, option});
      continue;
    }
    if (auto* optgroup = dynamic_cast<OptGroupNode*>(at.node)) {
      m_entries.push_back({nullptr, optgroup, optgroup});
      group = optgroup;
    }
    const auto& children = at.node->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({it->get(), group});
  }
}

void SelectNode::Reset() {
  OptionListNode::Reset();
  LoadControlValue();
}

void SelectNode::SelectIndex(std::size_t position, bool state) {
  SetOption(position, state);
  Commit();
}

void SelectNode::SetSelection(const std::vector<std::size_t>& positions) {
  std::size_t picked = m_entries.size();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    OptionItem* item = m_entries[i].item;
    const bool state = std::find(positions.begin(), positions.end(), i) != positions.end();
    if (!item || item->IsSelected() == state) continue;
    SetOption(i, state);
    auto* option = static_cast<OptionNode*>(m_entries[i].node);
    if (picked == m_entries.size() && option->HasOnpick()) picked = i;
  }
  if (picked != m_entries.size()) ActivateOption(picked);
  Commit();
}

void SelectNode::SetOption(std::size_t position, bool state) {
  if (state && !IsMultiple()) DeselectAll();
  if (position < m_entries.size() && m_entries[position].item) m_entries[position].item->SetSelected(state);
  if (!IsMultiple()) ActivateOption(position);
}

void SelectNode::ActivateOption(std::size_t position) {
  if (position >= m_entries.size() || !m_entries[position].item) return;
  if (DocumentOwner* owner = m_document->GetOwner()) owner->ActivateElement(m_entries[position].node, 0);
}
