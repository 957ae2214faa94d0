#include "forms/nodes/do_node.h"

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"

void DoNode::Load() {
  m_registered = GetTask() != nullptr;
  FormControlNode::Load();
  RegisterAccessKey(*this, *this, *this);
  const VariableContext& variables = m_document->GetVariables();
  // A deck files its "type" as wml:type; a page may write either.
  const char* typeText = m_element->GetAttribute(AttrWmlType, nullptr);
  if (!typeText) typeText = m_element->GetAttribute(AttrType, "unknown");
  const WideString type = NarrowToWide(typeText, 0, false);
  m_type = SubstituteVariables(type, nullptr, variables);
  m_label = ReadText(AttrLabel);
  if (!m_label.empty()) {
    m_label = SubstituteVariables(m_label, nullptr, variables);
  } else {
    m_label = m_type == u"prev" ? WideString(u"Back") : m_type;
  }
}

bool DoNode::Activate() {
  ActivateTask();
  return true;
}

void DoNode::ActivateTask() {
  if (DocumentOwner* owner = m_document->GetOwner()) owner->ActivateElement(this, 0);
}

Element* DoNode::GetTask() const {
  for (const auto& child : m_element->Children()) {
    const ElementId id = child->Id();
    if (id == ElemWmlGo || id == ElemWmlPrev || id == ElemWmlRefresh) return child.get();
  }
  return nullptr;
}
