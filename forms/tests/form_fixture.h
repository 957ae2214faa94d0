// Pages with forms loaded into a Document that makes its form nodes through
// the forms factory, with an owner that records what the page submits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/dom/node.h"

struct Submission {
  std::string url;
  std::string contentType;
  std::string body;
  bool post = false;
  SubmittedPassword password = SubmittedPassword::kNone;
};

class RecordingOwner : public DocumentOwner {
 public:
  void Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post,
              SubmittedPassword password) override {
    submissions.push_back({url, contentType, std::string(body, length), post, password});
  }
  void ActivateElement(Node* element, int) override { activated.push_back(element); }
  bool IsVisited(const char*) override { return false; }

  std::vector<Submission> submissions;
  std::vector<Node*> activated;
};

// An XHTML body or a WML card's content wrapped into a whole page.
std::string XhtmlPage(const std::string& body);
std::string WmlDeck(const std::string& card);

class FormPage {
 public:
  explicit FormPage(const std::string& text, const std::string& url = "http://example.test/form");

  Document& GetDocument() { return m_document; }
  RecordingOwner& GetOwner() { return m_owner; }
  // The node with that id, cast; fails the test when missing or of another class.
  template <typename T>
  T* Find(const char* id) {
    return dynamic_cast<T*>(FindNode(id));
  }
  Node* FindNode(const char* id);
  // Every node of the class, in document order.
  template <typename T>
  std::vector<T*> All() {
    std::vector<T*> found;
    for (Node* node : Nodes()) {
      if (auto* t = dynamic_cast<T*>(node)) found.push_back(t);
    }
    return found;
  }
  std::vector<Node*> Nodes();
  // A document variable's value, "" when unset.
  std::string Variable(const char* name);
  void SetVariable(const char* name, const char* value);
  // Resets every control, as the control boxes do when they make their controls.
  void ResetControls();

 private:
  RecordingOwner m_owner;
  Document m_document{&m_owner};
};
