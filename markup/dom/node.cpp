#include "markup/dom/node.h"

#include <algorithm>

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/dom/anchor_node.h"
#include "markup/view/view_links.h"
#include "style/computed_style.h"
#include "style/style_sheet_set.h"

// Every byte here is paid hundreds of thousands of times on a big page.
static_assert(sizeof(ElementNode) <= 80);

Node::Node(Element* element, bool isText) : m_element(element) {
  m_isText = isText ? 1 : 0;
}

Node::~Node() { m_box.reset(); }

ElementNode::ElementNode(Document* document, Element* element) : Node(element, false), m_document(document) {}

Document* Node::GetDocument() const {
  if (!m_isText) return static_cast<const ElementNode*>(this)->m_document;
  // Only element nodes have children.
  return m_parent != nullptr ? static_cast<const ElementNode*>(m_parent)->m_document : nullptr;
}

ElementNode::~ElementNode() {
  // A box may read its node's derived parts (a link's focus key) and its
  // document, which a text node finds through its parent, as it goes: the
  // boxes of a node's children go while the node is still whole.
  auto dropBoxes = [](ChildList<Node>& children) {
    for (const auto& child : children) child->m_box.reset();
  };
  std::vector<std::unique_ptr<Node>> pending;
  dropBoxes(m_children);
  m_children.MoveAllTo(pending);
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    if (node->m_isText) continue;
    auto& element = static_cast<ElementNode&>(*node);
    dropBoxes(element.m_children);
    element.m_children.MoveAllTo(pending);
  }
  // The box goes before the style it reads.
  m_box.reset();
  if (m_identity != nullptr) m_document->GetIdentities().Drop(m_identity);
}

StyleRef* Node::StyleSlot() {
  return m_isText ? nullptr : &static_cast<ElementNode*>(this)->m_style;
}

constinit const ChildList<Node> Node::kNoChildren;
const WideString Node::kNoText;

ElementId Node::GetElementId() const { return m_element ? m_element->Id() : ElemText; }

std::string_view Node::GetElementAttribute(AttributeId id) const {
  if (!m_element) return {};
  const std::optional<ElementAttribute> attribute = m_element->FindAttribute(id);
  return attribute ? attribute->value : std::string_view();
}

StyleNode* Node::GetPreviousElementSibling(const StyleNode* child) const {
  const auto* node = static_cast<const Node*>(child);
  if (!node || node->m_parent != this) return nullptr;
  const ChildList<Node>& children = Children();
  for (std::size_t i = std::min<std::size_t>(node->m_index, children.size()); i > 0; --i) {
    Node* sibling = children[i - 1].get();
    if (sibling->GetElementId() != ElemText) return sibling;
  }
  return nullptr;
}

const ComputedStyle* Node::GetComputedStyle() const {
  for (const Node* node = this; node; node = node->m_parent) {
    if (const ComputedStyle* style = node->GetOwnStyle()) return style;
  }
  return nullptr;
}

const Url& Node::GetDocumentUrl() const { return GetDocument()->GetUrl(); }

void Node::UpdateStyle() {
  ReplaceStyle(GetDocument()->GetStyleSheetSet()->ComputeStyle(*this, CssMedia::kHandheld));
  RenewFont();
}

void Node::ReplaceStyle(StyleRef style) {
  if (auto* slot = StyleSlot()) *slot = std::move(style);
  m_ownStyle = 0;
}

void Node::RenewFont() {
  // A shared style's font was made for its values by the node that got it
  // first; the document forgets shared styles when what fonts are made for
  // changes.
  const ComputedStyle* style = GetOwnStyle();
  if (!style || (!m_ownStyle && style->GetFontObject())) return;
  GetDocument()->CreateFont(*style);
}

ComputedStyle& Node::OwnStyle() {
  StyleRef& style = *StyleSlot();
  if (!m_ownStyle) {
    const bool hadFont = style->GetFontObject() != nullptr;
    style = StyleRef(style->Copy());
    m_ownStyle = 1;
    // The copy has the values, not the font.
    if (hadFont) RenewFont();
  }
  // The copy was made as a changeable style, for this node alone.
  return const_cast<ComputedStyle&>(*style);
}

void Node::SetStyleCursor(int cursor) {
  const ComputedStyle* style = GetOwnStyle();
  if (style && style->GetCursor() != cursor) OwnStyle().SetCursor(cursor);
}

void Node::SetBox(std::unique_ptr<RenderBoxLink> box) { m_box = std::move(box); }

void Node::AppendChild(std::unique_ptr<Node> child) {
  // A text node has no children.
  if (m_isText) return;
  ChildList<Node>& children = static_cast<ElementNode*>(this)->m_children;
  child->m_parent = this;
  child->m_index = static_cast<std::uint32_t>(children.size());
  children.push_back(std::move(child));
}

void Node::RemoveChild(Node* child) {
  if (m_isText) return;
  ChildList<Node>& children = static_cast<ElementNode*>(this)->m_children;
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children.end()) return;
  it = children.erase(it);
  for (; it != children.end(); ++it) --(*it)->m_index;
}

void Node::InsertFirstChild(std::unique_ptr<Node> child) {
  if (m_isText) return;
  ChildList<Node>& children = static_cast<ElementNode*>(this)->m_children;
  child->m_parent = this;
  children.insert(children.begin(), std::move(child));
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->m_index = static_cast<std::uint32_t>(i);
}

void Node::ReadIdentity() {
  if (m_isText) return;
  auto& self = static_cast<ElementNode&>(*this);
  NodeIdentities& identities = self.m_document->GetIdentities();
  std::unique_ptr<NodeIdentities::Identity> previous = std::move(self.m_identity);
  // Most elements have neither: no conversion for them.
  if (m_element && (m_element->FindAttribute(AttrId) || m_element->FindAttribute(AttrClass))) {
    WideString id = ReadText(AttrId);
    WideString className = ReadText(AttrClass);
    if (!id.empty() || !className.empty()) self.m_identity = identities.Make(std::move(id), std::move(className));
  }
  // After the new one, so that texts read again are kept, not made anew.
  identities.Drop(previous);
}


Node* Node::GetLinkAncestor() const {
  for (const Node* node = this; node; node = node->m_parent) {
    switch (node->GetElementId()) {
      case ElemA:
      case ElemArea:
      case ElemFrame:
      case ElemWmlAnchor: {
        auto* anchor = dynamic_cast<const AnchorNode*>(node);
        return anchor && anchor->IsLink() ? const_cast<Node*>(node) : nullptr;
      }
      default:
        break;
    }
  }
  return nullptr;
}

Node* Node::FindChild(ElementId id) const {
  for (const auto& child : Children()) {
    if (child->GetElementId() == id) return child.get();
  }
  return nullptr;
}

void Node::SetFocused(bool focused) {
  std::vector<Node*> pending{this};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    node->m_focused = focused ? 1 : 0;
    node->ChangeStyleState(StyleState::kFocus, focused);
    for (auto& child : node->Children()) pending.push_back(child.get());
  }
}

void Node::AddStyleState(std::uint32_t bit) { ChangeStyleState(bit, true); }
void Node::RemoveStyleState(std::uint32_t bit) { ChangeStyleState(bit, false); }

void Node::ChangeStyleState(std::uint32_t bit, bool add) {
  StyleRef* slot = StyleSlot();
  if (!slot || !*slot) return;
  if (add == (((*slot)->GetActiveMask() & bit) != 0)) return;
  if (m_ownStyle) {
    ComputedStyle& style = OwnStyle();
    if (add) style.AddState(bit);
    else style.RemoveState(bit);
  } else {
    // Nodes whose shared style changes state alike share the result too.
    *slot = GetDocument()->GetStyleSheetSet()->WithState(*slot, bit, add);
  }
  RenewFont();
  if (m_box) m_box->ComputeBoxModel();
}

WideString Node::ReadText(AttributeId id) const {
  if (!m_element) return WideString();
  return NarrowToWide(m_element->GetAttribute(id, ""), GetDocument()->GetEffectiveCodePage(), true);
}

WideString Node::ReadSystemText(AttributeId id) const {
  if (!m_element) return WideString();
  return NarrowToWide(m_element->GetAttribute(id, ""), 0, false);
}

int Node::ReadInt(AttributeId id, int defaultValue) const {
  return m_element ? m_element->GetIntAttribute(id, defaultValue) : defaultValue;
}
