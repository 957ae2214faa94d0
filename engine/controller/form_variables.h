// What a WML task needs of the forms subsystem's nodes: the variables bound
// to a form's controls. A form node answers its own; an input, select or
// textarea node answers those of the form it is bound to.
#pragma once

class VariableContext;

class FormVariablesOwner {
 public:
  virtual ~FormVariablesOwner() = default;
  // Null when the node has none (a control bound to no form).
  virtual VariableContext* GetFormVariables() = 0;
};
