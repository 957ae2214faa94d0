// form: its action and method, its controls in document order, the
// variables bound to their field names, its radio and check-box groups,
// and its submission.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "markup/document/variables.h"
#include "markup/dom/form_links.h"
#include "markup/dom/node.h"

class ChoiceGroup;
class FormControlNode;

class FormNode : public ElementNode, public FormNodeLink, public FormVariablesOwner {
 public:
  FormNode(Document* document, Element* element);
  ~FormNode() override;

  // The action, and the method: "post" in any case posts, anything else gets.
  void Load() override;
  // Gathers the radio buttons and check boxes into their groups; run again,
  // it finds the same groups with the same members.
  void Refresh() override;

  // Writes the successful fields of the controls into a body and hands it
  // to the document's owner. A body that meets a limit is not sent: the
  // user is told why instead.
  void Submit(FormControlNode* submitter);
  // Resets every input, select and textarea inside the form.
  void ResetControls();

  const WideString& GetAction() const { return m_action; }
  bool IsGet() const { return m_get; }
  VariableContext& GetVariables() { return m_variables; }
  const std::vector<Node*>& GetControls() const { return m_controls; }
  // The group of radio buttons (or check boxes) with that field name.
  ChoiceGroup* FindGroup(WideStringView fieldName, bool checkBoxes) const;

  // FormNodeLink
  void AddControl(Node* control) override { m_controls.push_back(control); }
  // FormVariablesOwner
  VariableContext* GetFormVariables() override { return &m_variables; }

 private:
  using GroupMap = std::map<WideString, std::unique_ptr<ChoiceGroup>, std::less<>>;

  WideString m_action;
  bool m_get = true;
  GroupMap m_checkBoxGroups;
  GroupMap m_radioGroups;
  VariableContext m_variables;
  std::vector<Node*> m_controls;
};
