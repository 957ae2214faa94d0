#include "forms/nodes/do_node.h"

#include "markup/document/do_element.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"

void DoNode::Load() {
  m_registered = GetTask() != nullptr;
  FormControlNode::Load();
  RegisterAccessKey(*this, *this, *this);
  m_type = ReadDoType(*m_element, *m_document);
  m_label = ReadText(AttrLabel);
  if (!m_label.empty()) {
    m_label = m_document->SubstituteShown(m_label);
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

Element* DoNode::GetTask() const { return FindDoTask(*m_element); }
