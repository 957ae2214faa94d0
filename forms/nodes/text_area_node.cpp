#include "forms/nodes/text_area_node.h"

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/dom/text_node.h"

namespace {

// Every CR goes, then every LF becomes CR LF.
WideString WithCrLfLines(WideStringView text) {
  WideString lines;
  lines.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n') lines += u'\r';
    lines += c;
  }
  return lines;
}

}  // namespace

void TextAreaNode::Load() {
  FormControlNode::Load();
  LoadFormat();
  RegisterAccessKey(*this, *this, *this);
  m_rows = ReadInt(AttrRows, 0);
  m_columns = ReadInt(AttrCols, 0);
}

void TextAreaNode::Refresh() {
  // The tree walk reads a node's children after visiting it, so the child
  // may go here.
  if (!m_children.empty() && m_children.front()->GetElementId() == ElemText) {
    if (auto* text = dynamic_cast<TextNode*>(m_children.front().get()); text && !text->OwnsElement()) {
      m_textElement = static_cast<const TextElement*>(text->GetElement());
    }
    RemoveChild(m_children.front().get());
  }
  if (m_textElement) {
    m_text = WithCrLfLines(NarrowToWide(m_textElement->Text(), m_document->GetEffectiveCodePage(), true));
  }
  BindVariable(false);
  m_text = ChooseRefreshedValue(m_text);
}

void TextAreaNode::Reset() {
  ResetText(m_text);
  LoadControlValue();
}

bool TextAreaNode::Activate() {
  SetFocused(true);
  m_document->GetViewLink()->ScrollIntoView(this);
  return true;
}
