// What the document and its nodes call on the browser controller that owns
// it: form and task submission, activation of links and controls, and the
// visited store that decides an anchor's :visited state.
#pragma once

#include <cstddef>

class Node;
class VisitedStore;

class DocumentOwner {
 public:
  virtual ~DocumentOwner() = default;
  virtual void Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post) = 0;
  // Follows a link or runs the task of an activated element.
  virtual void ActivateElement(Node* element, int flag) = 0;
  // Null when there is none.
  virtual const VisitedStore* GetVisitedStore() = 0;
};
