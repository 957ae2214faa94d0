// wml:do: a soft-key button that runs its task (go, prev or refresh).
#pragma once

#include "forms/nodes/form_control_node.h"

class DoNode : public FormControlNode, public PolymorphicBase, public AccessKeyTarget {
 public:
  using FormControlNode::FormControlNode;

  // Joins the focus order only with a task; reads the type and the label.
  void Load() override;
  // A do keeps no value.
  void Reset() override {}
  // The access key runs the task, as the button does.
  bool Activate() override;
  // Hands the node to the document's owner, which runs its task.
  void ActivateTask();

  // The first go, prev or refresh child of the element, or null.
  Element* GetTask() const;
  const WideString& GetType() const { return m_type; }
  // The label, or the type when there is none ("Back" for prev).
  const WideString& GetLabel() const { return m_label; }

 private:
  WideString m_type;
  WideString m_label;
};
