// The DOM nodes of the one card or body being shown, with its card events,
// its id index and the page title.
#pragma once

#include <map>
#include <memory>

#include "markup/document/card_events.h"
#include "markup/dom/node.h"

class Document;
class ParseTreeBuilder;

class NodeTree {
 public:
  NodeTree() = default;
  virtual ~NodeTree();
  NodeTree(const NodeTree&) = delete;
  NodeTree& operator=(const NodeTree&) = delete;

  // Builds the nodes of the named card; an empty or null name means the
  // first card of the deck.
  void Build(Document* document, ParseTreeBuilder* tree, const char* cardName);
  Node* GetRoot() const { return m_root.get(); }
  // Reads ids and classes again and renews every node; false without root.
  bool Refresh();

  CardEventSources& GetCardEvents() { return m_cardEvents; }
  const WideString& GetTitle() const { return m_title; }
  // The last node in tree order with that id, or null.
  Node* FindById(WideStringView id) const;

 private:
  void BuildNodes(Document* document, Element* card);

  std::unique_ptr<Node> m_root;
  CardEventSources m_cardEvents;
  std::map<WideString, Node*, std::less<>> m_idIndex;
  WideString m_title;
};

// Calls `visit` for every node of the subtree in tree order (a node before
// its children), without recursion.
template <typename Visit>
void ForEachNode(Node* root, Visit visit) {
  if (!root) return;
  std::vector<Node*> pending{root};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    visit(node);
    const auto& children = node->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
  }
}
