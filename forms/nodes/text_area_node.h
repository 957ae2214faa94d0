// textarea: its initial text comes from its text child, which the node
// takes out of the tree (the native control alone shows the text).
#pragma once

#include "forms/nodes/form_control_node.h"

class TextElement;

class TextAreaNode : public TextControlNode, public PolymorphicBase, public AccessKeyTarget {
 public:
  using TextControlNode::TextControlNode;

  void Load() override;
  // Takes the text child out of the tree (the first refresh) and reads the
  // text again in the document's code page, every line break as CR LF; then
  // binds the variable and chooses the value as a text input does.
  void Refresh() override;
  void Reset() override;
  bool Activate() override;

  std::int32_t GetRows() const { return m_rows; }
  std::int32_t GetColumns() const { return m_columns; }
  // The initial text, the value a reset returns to.
  const WideString& GetText() const { return m_text; }

 private:
  std::int32_t m_rows = 0;
  std::int32_t m_columns = 0;
  WideString m_text;
  // The text child's element, which the parse tree keeps.
  const TextElement* m_textElement = nullptr;
};
