// The common base of the form controls (input, textarea, select, the
// choice groups of radio buttons and check boxes, wml:do): their place in
// the focus order, their form, and the WML variable that holds their value.
#pragma once

#include "forms/nodes/text_attributes.h"
#include "markup/dom/focus_manager.h"
#include "markup/dom/form_links.h"
#include "markup/dom/node.h"

class FormNode;
class NativeControl;
class VariableContext;

class FormControlNode : public ElementNode, public FocusEntry, public FormControlLink, public FormVariablesOwner {
 public:
  FormControlNode(Document* document, Element* element) : ElementNode(document, element) {}

  // Reads the variable name ("wml:name", which a WML 1.x "name" is filed
  // under) and, without one, the field name ("name"); joins the focus order
  // when the node is registered.
  void Load() override;
  // Puts the reset value into the bound variable and shows it in the native
  // control. Called when the node's first control is created and by a
  // reset input.
  virtual void Reset() = 0;
  // True only the first time it is asked: the node's first control resets
  // it, a later one (its box made again by a restyle) shows the value the
  // user left.
  bool TakeFirstControl();

  // Binds the control to its variable: the document's variable of the
  // variable name, else the form's variable of the field name, else none.
  // The variable is created empty when missing; with `reset` it is emptied.
  // The binding is a name, looked up at each use, so that clearing the
  // variables (a new context) leaves nothing dangling. True when bound.
  bool BindVariable(bool reset);
  // The bound variable's value; empty when unbound.
  virtual WideString GetCurrentValue() const;
  // Whether the bound variable could not hold the control's value, which the
  // current value (empty) then does not stand for.
  bool HoldsOverlongValue() const;
  // Stores the text in the bound variable (VariableContext::Hold); false
  // (nothing stored) when unbound.
  virtual bool SetCurrentValue(WideStringView text);

  // Submits the control's form with this control as the submitter; nothing
  // outside a form.
  void SubmitForm();
  bool IsBound() const { return m_boundContext != nullptr; }

  FormNode* GetForm() const { return m_form; }
  const WideString& GetVariableName() const { return m_variableName; }
  const WideString& GetFieldName() const { return m_fieldName; }
  bool IsRegistered() const { return m_registered; }

  // The native control of the node's box, or null before it exists.
  NativeControl* GetNativeControl() const;

  // FormControlLink
  void SetForm(FormNodeLink* form) override;
  // FormVariablesOwner: the variables of the control's form.
  VariableContext* GetFormVariables() override;

 protected:
  // Shows the current value in the native control, when there is one.
  void LoadControlValue() const;
  // Reads a variable of the document (not of the form) by name; empty when unset.
  WideString DocumentVariable(WideStringView name) const;
  // Stores as SetCurrentValue does.
  void SetDocumentVariable(WideStringView name, WideStringView value) const;

  FormNode* m_form = nullptr;
  WideString m_variableName;
  WideString m_fieldName;
  bool m_registered = true;

 private:
  bool m_hadControl = false;
  VariableContext* m_boundContext = nullptr;
  WideString m_boundName;
};

// A control that carries text: an input or a textarea with its format mask.
// One without a variable (no name, or outside any form) keeps its text
// itself, so what the user typed stays for the life of the page.
class TextControlNode : public FormControlNode, public TextAttributes {
 public:
  using FormControlNode::FormControlNode;

  // A change of the native edit's text, with the selection: the mask may
  // change the text and move the caret (the selection's end); the text is
  // then stored as the current value.
  void OnEditChange(WideString& text, std::size_t& start, std::size_t& end);
  // The text the edit shows: the current value, or `initial` while that is
  // empty and the user has not emptied the field himself.
  WideString ShownText(const WideString& initial) const;

  WideString GetCurrentValue() const override;
  bool SetCurrentValue(WideStringView text) override;

 protected:
  // Whether the control is one the user types text into (a text area, a
  // text or password input): only these keep their text without a variable.
  virtual bool TakesTypedText() const { return true; }
  // Reads the format mask.
  void LoadFormat();
  // Stores the text as the current value; as the edit will show it, it is
  // also the text a rejected first keystroke returns to.
  void ResetText(const WideString& text);
  // The value taken at refresh: the current value when it is not empty and
  // passes the mask (completed by it), else `initial` when it passes, else
  // the empty text.
  WideString ChooseRefreshedValue(const WideString& initial);

 private:
  WideString m_ownValue;  // the current value while no variable is bound
  bool m_edited = false;  // the user changed the text since the last reset
};
