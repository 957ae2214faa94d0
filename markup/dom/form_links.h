// The places of the form nodes in the document model. The forms subsystem
// makes the nodes through a FormNodeFactory the controller gives the
// document; the node tree links controls to their forms through the two
// link interfaces, and WML tasks find a form's variables through the third.
#pragma once

#include <memory>

class Document;
class Element;
class Node;
class VariableContext;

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

// The variables bound to a form's controls, which a WML task searches before
// the deck's. A form node answers its own; an input, select or textarea node
// answers those of the form it belongs to.
class FormVariablesOwner {
 public:
  virtual ~FormVariablesOwner() = default;
  // Null when the node has none (a control bound to no form).
  virtual VariableContext* GetFormVariables() = 0;
};
