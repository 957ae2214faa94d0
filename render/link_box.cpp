/*
 * Binds a link's focus item to the document's focus order and releases it again. Prepare binds at
 * most once, so later calls keep the same item.
 */
#include "render/link_box.h"

#include "markup/document/document.h"
#include "markup/dom/anchor_node.h"
#include "render/document_view.h"
#include "render/link_focus_item.h"

LinkBox::LinkBox(DocumentView& view, Node& node)
    : InlineBox(view, node), m_focusManager(node.GetDocument()->GetFocusManager()) {}

LinkBox::~LinkBox() {
  // Another item may have taken the key since; its binding must stay.
  if (m_focusItem != nullptr && m_focusManager->Find(m_focusKey) == m_focusItem.get()) {
    m_focusManager->Add(m_focusKey, nullptr);
  }
}

void LinkBox::Prepare(FloatContext& floats) {
  InlineBox::Prepare(floats);
  auto* anchor = dynamic_cast<AnchorNode*>(m_node);
  if (anchor == nullptr || !anchor->IsLink() || m_focusItem != nullptr) return;
  FocusEntry* key = anchor;
  // A key that is already bound is left to its holder.
  if (m_focusManager->Find(key) != nullptr) return;
  m_focusKey = key;
  m_focusItem = std::make_unique<LinkFocusItem>(*this, GetView());
  m_focusManager->Add(key, m_focusItem.get());
}
