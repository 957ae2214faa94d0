/*
 * Reads the attributes of root, image and list nodes in Load, and numbers list items in Refresh
 * once the whole tree is loaded.
 */
#include "markup/dom/simple_nodes.h"

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/view/view_links.h"

void RootNode::Load() {
  m_useXmlFragments = m_element->GetBoolAttribute(AttrWmlUseXmlFragments, false);
  m_onEnterForward = ReadText(AttrWmlOnenterforward);
  m_onEnterBackward = ReadText(AttrWmlOnenterbackward);
  m_onTimer = ReadText(AttrWmlOntimer);
}

void ImageNode::Load() {
  m_width = ReadInt(AttrWidth, -1);
  m_height = ReadInt(AttrHeight, -1);
  m_alt = ReadText(AttrAlt);
  CollapseWhitespace(m_alt, true);
  // Keeps GetAlt from being empty after Load.
  if (m_alt.empty()) m_alt.assign(1, u' ');
  m_src = ReadText(AttrSrc);
  m_longDesc = ReadText(AttrLongdesc);
  m_useMap = ReadText(AttrUsemap);
}

WideString ImageNode::GetSrc() const { return SubstituteVariables(m_src, nullptr, m_document->GetVariables()); }

void ImageNode::AppendData(const unsigned char* bytes, std::size_t length) {
  if (m_imageObject) m_imageObject->SetData(bytes, length);
}

void ListNode::Load() {
  // For an li, -1 means no number of its own; Load restores it, so a repeated Refresh of the tree
  // numbers afresh.
  if (GetElementId() == ElemLi) m_number = ReadInt(AttrValue, -1);
  else m_number = ReadInt(AttrStart, 1);
}

void ListNode::Refresh() {
  if (GetElementId() == ElemLi) return;
  // With start 3 and items without value, with value 10 and without value, the numbers are 3, 10
  // and 11.
  std::int64_t counter = m_number;
  for (const auto& child : m_children) {
    if (child->GetElementId() != ElemLi) continue;
    auto* item = static_cast<ListNode*>(child.get());
    if (item->m_number == -1) item->m_number = static_cast<std::int32_t>(counter);
    else counter = item->m_number;
    // The counter stops at INT32_MAX, so it still fits the cast above.
    counter = counter >= INT32_MAX ? INT32_MAX : counter + 1;
  }
}
