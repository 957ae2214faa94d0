/*
 * Turns the parse tree of one card or body into DOM nodes and keeps them with the title, card
 * events and id index. Build finds the card, BuildNodes walks it with a TreeBuilder, and Refresh
 * then gives the nodes the ids, styles and attributes that later steps read. During the walk
 * m_parent is the node that new nodes are appended to; an element without a node passes it on to
 * its children. Frames are held back and appended at the end of the root.
 */
#include "markup/dom/node_tree.h"

#include <string>

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/dom/form_links.h"
#include "markup/dom/node_factory.h"
#include "markup/dom/text_node.h"
#include "markup/tree/parse_tree_builder.h"

NodeTree::~NodeTree() = default;

namespace {

bool IsCard(const Element* element) { return element->Id() == ElemBody || element->Id() == ElemWmlCard; }

// The state of one build: the element walk runs on its own stack so that a
// deep parse tree cannot exhaust the thread's stack.
class TreeBuilder {
 public:
  TreeBuilder(Document* document, const NodeFactory& factory) : m_document(document), m_factory(factory) {}

  void Walk(Element* start) {
    Visit(start);
    while (!m_stack.empty()) {
      Frame& frame = m_stack.back();
      if (frame.next < frame.children->size()) {
        // The index moves on before Visit, because Visit pushes to m_stack and may move its
        // storage, which leaves `frame` dangling.
        Element* child = (*frame.children)[frame.next++].get();
        Visit(child);
      } else {
        m_parent = frame.parentAfter;
        m_stack.pop_back();
      }
    }
  }

  void SetParent(Node* parent) { m_parent = parent; }
  std::unique_ptr<Node> TakeRoot() { return std::move(m_root); }
  Node* Root() const { return m_root.get(); }
  std::vector<std::unique_ptr<Node>>& Frames() { return m_frames; }

 private:
  struct Frame {
    const ChildList<Element>* children;
    std::size_t next;
    Node* parentAfter;
  };

  // Two parents are needed: childParent takes the nodes made below this element, and parentAfter
  // is put back once its children are done, for the siblings that follow.
  void Descend(Element* element, Node* childParent, Node* parentAfter) {
    m_stack.push_back(Frame{&element->Children(), 0, parentAfter});
    m_parent = childParent;
  }

  void Visit(Element* element) {
    const bool card = IsCard(element);
    if (card) m_creating = true;
    if (!m_creating) {
      Descend(element, m_parent, m_parent);
      return;
    }
    std::unique_ptr<Node> node = m_factory.CreateNode(m_document, element);
    // Creation stays on only for a card that becomes the root. A body nested inside it still gets
    // its own node, but ordinary elements visited after that get none.
    if (card) m_creating = node && !m_root && !m_parent;
    if (!node) {
      Descend(element, m_parent, m_parent);
      return;
    }
    Node* raw = node.get();
    if (!m_parent) {
      raw->ReserveChildren(element->Children().size());
      if (!m_root) m_root = std::move(node);
      Descend(element, raw, m_parent);
      return;
    }
    // The frame's own children are still appended to it through `raw`, which stays valid when the
    // owning pointer moves.
    if (element->Id() == ElemFrame) {
      m_frames.push_back(std::move(node));
    } else {
      if (element->Id() == ElemForm) {
        // A form is entered here before its content is visited, so that LinkToForm finds it.
        m_forms[element] = raw;
      } else if (Element* form = element->OwnerForm()) {
        LinkToForm(raw, form);
      }
      m_parent->AppendChild(std::move(node));
    }
    // This must run before Descend, which saves m_parent as the parent for the siblings that
    // follow. A row with cells a, b and c thus becomes three rows of one cell, and the last td
    // opens one more row.
    if (element->Id() == ElemTd && !element->InWmlContext()) StartRowAfterCell();
    raw->ReserveChildren(element->Children().size());
    Descend(element, raw, m_parent);
  }

  // Links both ways where it can: the form is told of the node in any case, the node of its form
  // only if it is a FormControlLink. Nothing happens when the form has no node in this build or
  // got a plain one.
  void LinkToForm(Node* control, Element* formElement) {
    auto it = m_forms.find(formElement);
    if (it == m_forms.end()) return;
    auto* form = dynamic_cast<FormNodeLink*>(it->second);
    if (!form) return;
    if (auto* link = dynamic_cast<FormControlLink*>(control)) link->SetForm(form);
    form->AddControl(control);
  }

  // The cells after an XHTML td go into a fresh row node of the table.
  void StartRowAfterCell() {
    Node* table = m_parent->GetParentNode();
    while (table && table->GetElementId() != ElemTable) table = table->GetParentNode();
    if (!table) return;
    // The new row is made from the same element as the current one, so it gets the same kind of
    // node. Without a table above or a new node, the cells stay in the current row.
    std::unique_ptr<Node> row = m_factory.CreateNode(m_document, m_parent->GetElement());
    if (!row) return;
    Node* raw = row.get();
    table->AppendChild(std::move(row));
    m_parent = raw;
  }

  Document* m_document;
  const NodeFactory& m_factory;
  bool m_creating = false;
  Node* m_parent = nullptr;
  std::unique_ptr<Node> m_root;
  std::vector<std::unique_ptr<Node>> m_frames;
  std::map<const Element*, Node*> m_forms;
  std::vector<Frame> m_stack;
};

}  // namespace

void NodeTree::Build(Document* document, ParseTreeBuilder* tree, const char* cardName) {
  // The index holds bare pointers into the tree that BuildNodes replaces, so it is emptied first.
  m_cardEvents.Clear();
  m_idIndex.clear();
  if (!tree || !tree->GetRoot()) return;
  Element* rootElement = tree->GetRoot();
  Element* card = tree->FindCard(cardName && *cardName ? cardName : nullptr);
  if (!card) return;
  BuildNodes(document, card);
  m_title = NarrowToWide(tree->GetTitle(), document->GetEffectiveCodePage(), true);
  CollapseWhitespace(m_title, true);
  CollectCardEvents(m_cardEvents, rootElement, card);
  Refresh();
  // The index comes after Refresh, which reads the ids; a later node with the same id overwrites
  // the earlier one.
  ForEachNode(m_root.get(), [this](Node* node) {
    if (!node->GetId().empty()) m_idIndex[node->GetId()] = node;
  });
}

void NodeTree::BuildNodes(Document* document, Element* card) {
  NodeFactory factory(document->GetFormNodeFactory());
  TreeBuilder builder(document, factory);
  builder.Walk(card);
  Node* root = builder.Root();
  if (!root) return;
  for (const auto& child : card->Parent()->Children()) {
    if (child->Id() != ElemWmlDo && child->Id() != ElemFrameset) continue;
    // The card's walk ends with a null parent, so the root is set again for the do and frameset
    // elements beside the card.
    builder.SetParent(root);
    builder.Walk(child.get());
  }
  m_root = builder.TakeRoot();
  auto& frames = builder.Frames();
  if (frames.empty()) return;
  auto heading = std::make_unique<TextNode>(document, nullptr);
  heading->SetText(u"Frames:");
  m_root->AppendChild(std::move(heading));
  // Two frames give the text "Frames:", then a frame ending in " 1" and one ending in " 2".
  int number = 1;
  for (auto& frame : frames) {
    auto label = std::make_unique<TextNode>(document, nullptr);
    label->SetText(NarrowToWide(" " + std::to_string(number++)));
    frame->AppendChild(std::move(label));
    m_root->AppendChild(std::move(frame));
  }
}

bool NodeTree::Refresh() {
  if (!m_root) return false;
  // Ids and classes are read before UpdateStyle, since selectors can depend on them, and tree
  // order styles a parent before its children.
  ForEachNode(m_root.get(), [](Node* node) {
    node->ReadIdentity();
    node->UpdateStyle();
    node->Load();
  });
  // A second pass, because a list's Refresh reads the numbers its li children set in Load, and
  // those come after the list in tree order.
  ForEachNode(m_root.get(), [](Node* node) { node->Refresh(); });
  return true;
}

Node* NodeTree::FindById(WideStringView id) const {
  auto it = m_idIndex.find(id);
  return it == m_idIndex.end() ? nullptr : it->second;
}
