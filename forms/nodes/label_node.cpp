#include "forms/nodes/label_node.h"

#include "markup/document/document.h"

void LabelNode::Load() { RegisterAccessKey(*this, *this, *this); }

bool LabelNode::Activate() {
  m_document->GetViewLink()->ScrollIntoView(this);
  return true;
}
