// What the document and its nodes call on the browser controller that owns
// it: form and task submission, activation of links and controls, and
// whether an address was visited, which decides an anchor's :visited state.
#pragma once

#include <cstddef>

class Node;

class DocumentOwner {
 public:
  virtual ~DocumentOwner() = default;
  virtual void Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post) = 0;
  // Follows a link or runs the task of an activated element.
  virtual void ActivateElement(Node* element, int flag) = 0;
  // True when the absolute URL is in the visited store.
  virtual bool IsVisited(const char* url) = 0;
};
