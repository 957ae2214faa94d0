// The places of the form nodes in the document model. The forms subsystem
// makes the nodes through a FormNodeFactory the controller gives the
// document; the node tree links controls to their forms through the two
// link interfaces.
#pragma once

#include <memory>

class Document;
class Element;
class Node;

enum class FormNodeKind : int {
  kForm,       // form
  kInput,      // input whose type is not exactly "file"
  kFileInput,  // input type="file"
  kLabel,
  kOptGroup,
  kOption,
  kSelect,
  kTextArea,
  kDo,  // wml:do
};

class FormNodeFactory {
 public:
  virtual ~FormNodeFactory() = default;
  // The node of that kind, or null when it cannot be made.
  virtual std::unique_ptr<Node> CreateFormNode(FormNodeKind kind, Document* document, Element* element) = 0;
};

// The part of a form node that keeps its controls in document order.
class FormNodeLink {
 public:
  virtual ~FormNodeLink() = default;
  virtual void AddControl(Node* control) = 0;
};

// The part of an input, select or textarea node that knows its form.
class FormControlLink {
 public:
  virtual ~FormControlLink() = default;
  virtual void SetForm(FormNodeLink* form) = 0;
};
