// The DOM node of one parse-tree element that is shown or acts on the page.
// It owns its children, its computed style and its render box.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/memory/child_list.h"
#include "base/memory/tree_memory.h"
#include "markup/dom/node_identities.h"
#include "markup/tree/element.h"
#include "platform/sys/wide_string.h"
#include "style/style_node.h"
#include "style/style_ref.h"

class ComputedStyle;
class Document;
class RenderBoxLink;

// A node is either a text node (TextNode) or an element node (ElementNode
// and the classes made from it); only element nodes have children and a
// style of their own, so a text node does not carry room for them.
class Node : public StyleNode, public TreeMemoryObject {
 public:
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  virtual int GetListNumber() const { return 0; }
  // Renews derived state; run for every node after each tree build.
  virtual void Refresh() {}
  // Computes the node's style from the document's style sheets.
  virtual void UpdateStyle();
  // Reads the attributes the node needs.
  virtual void Load() {}

  // StyleNode
  ElementId GetElementId() const override;
  std::string_view GetElementAttribute(AttributeId id) const override;
  bool HasElementAttributes() const override { return m_element != nullptr && !m_element->Attributes().empty(); }
  WideStringView GetIdText() const override { return GetId(); }
  WideStringView GetClassText() const override { return GetClass(); }
  StyleNode* GetParent() const override { return m_parent; }
  StyleNode* GetPreviousElementSibling(const StyleNode* child) const override;
  const ComputedStyle* GetComputedStyle() const override;
  const Url& GetDocumentUrl() const override;

  // A text node's is its parent's: null for one not yet in a tree.
  Document* GetDocument() const;
  Element* GetElement() const { return m_element; }
  Node* GetParentNode() const { return m_parent; }
  const ChildList<Node>& Children() const;
  // The place in the parent's children.
  std::size_t GetIndex() const { return m_index; }
  RenderBoxLink* GetBox() const { return m_box.get(); }
  const ComputedStyle* GetOwnStyle() const;
  const WideString& GetId() const;
  const WideString& GetClass() const;
  bool IsFocused() const { return m_focused != 0; }
  // A TextNode: the one kind of node made as text.
  bool IsText() const { return m_isText != 0; }

  void SetBox(std::unique_ptr<RenderBoxLink> box);
  void SetParent(Node* parent) { m_parent = parent; }
  void AppendChild(std::unique_ptr<Node> child);
  // Room for the children a build is about to append, so that the list is
  // not grown (and copied) child by child.
  void ReserveChildren(std::size_t count);
  void InsertFirstChild(std::unique_ptr<Node> child);
  // Takes the child out and destroys it with its subtree; nothing for a node
  // that is not a child of this one.
  void RemoveChild(Node* child);
  // Reads id and class from the element again.
  void ReadIdentity();

  // The nearest a, area, frame or wml:anchor node from here upwards, when
  // it is a link; null otherwise.
  Node* GetLinkAncestor() const;
  bool IsInsideLink() const { return GetLinkAncestor() != nullptr; }
  Node* FindChild(ElementId id) const;
  // Sets the flag and the focus state on this node and every descendant.
  void SetFocused(bool focused);
  void AddStyleState(std::uint32_t bit);
  void RemoveStyleState(std::uint32_t bit);

 protected:
  Node(Element* element, bool isText);
  // Attribute text in the document's effective code page, references decoded.
  WideString ReadText(AttributeId id) const;
  // Attribute text in the system code page, references kept.
  WideString ReadSystemText(AttributeId id) const;
  int ReadInt(AttributeId id, int defaultValue) const;
  void ReplaceStyle(StyleRef style);
  // Gives the style a font the view makes for it, unless it is a shared
  // style that has one already.
  void RenewFont();
  void ChangeStyleState(std::uint32_t bit, bool add);
  // The node's style to change: a copy of its own, made first when the
  // style may be shared.
  ComputedStyle& OwnStyle();
  void SetStyleCursor(int cursor);

  std::unique_ptr<RenderBoxLink> m_box;
  Element* m_element;
  Node* m_parent = nullptr;
  // The place in the parent's children, kept as children come and go, from
  // which adjacent-sibling selectors find the element before: a pointer to
  // it would cost every node of a big page another eight bytes.
  std::uint32_t m_index = 0;
  // The flags share one byte, so that a text node keeps to 56 bytes and an
  // element node to 80.
  std::uint8_t m_focused : 1 = 0;
  std::uint8_t m_ownStyle : 1 = 0;  // the element node's style is its own copy
  // Set by a text node that made its own element.
  std::uint8_t m_ownElement : 1 = 0;
  std::uint8_t m_isText : 1 = 0;

 private:
  friend class ElementNode;
  // The children of every text node: none.
  static const ChildList<Node> kNoChildren;
  // The id and class of a node without either.
  static const WideString kNoText;
  // The style slot of an element node; null for a text node.
  StyleRef* StyleSlot();
  // The id and class texts of an element node that has either.
  const NodeIdentities::Identity* Identity() const;
};

// Every node but a text node: the node of an element, with its document,
// its children and its computed style. A text node, the commonest node of
// a page, finds the document through its parent.
class ElementNode : public Node {
 public:
  ElementNode(Document* document, Element* element);
  // Tears the subtree down without recursion, however deep it is.
  ~ElementNode() override;

 protected:
  friend class Node;
  Document* m_document;
  // Shared with the nodes styled alike until this node changes it.
  StyleRef m_style;
  ChildList<Node> m_children;
  // The id and class texts, when the element has either.
  std::unique_ptr<NodeIdentities::Identity> m_identity;
};

inline const ChildList<Node>& Node::Children() const {
  return m_isText != 0 ? kNoChildren : static_cast<const ElementNode*>(this)->m_children;
}

inline const NodeIdentities::Identity* Node::Identity() const {
  return m_isText ? nullptr : static_cast<const ElementNode*>(this)->m_identity.get();
}

inline const WideString& Node::GetId() const {
  const NodeIdentities::Identity* identity = Identity();
  return identity != nullptr ? *identity->id : kNoText;
}

inline const WideString& Node::GetClass() const {
  const NodeIdentities::Identity* identity = Identity();
  return identity != nullptr ? *identity->className : kNoText;
}

inline const ComputedStyle* Node::GetOwnStyle() const {
  return m_isText != 0 ? nullptr : static_cast<const ElementNode*>(this)->m_style.get();
}

inline void Node::ReserveChildren(std::size_t count) {
  if (!m_isText) static_cast<ElementNode*>(this)->m_children.reserve(count);
}
