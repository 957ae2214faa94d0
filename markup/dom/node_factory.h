// Chooses the node class of a parse-tree element by its id.
#pragma once

#include <memory>

class Document;
class Element;
class FormNodeFactory;
class Node;

class NodeFactory {
 public:
  // `forms` makes the form nodes; without it those elements get plain nodes.
  explicit NodeFactory(FormNodeFactory* forms = nullptr) : m_forms(forms) {}
  virtual ~NodeFactory() = default;
  // Null for elements that get no node (or when none can be made).
  virtual std::unique_ptr<Node> CreateNode(Document* document, Element* element) const;

 private:
  FormNodeFactory* m_forms;
};

// The factory of the document's own form-node factory.
std::unique_ptr<Node> CreateNode(Document* document, Element* element);
