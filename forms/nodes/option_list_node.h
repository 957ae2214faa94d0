// What selects and choice groups share: the list of their entries in
// document order, and the WML variables that follow the selection: the
// index list ("wml:iname"), the value list (the variable name) or, for a
// control of a form, the form's variable of its field name.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/nodes/form_control_node.h"
#include "forms/nodes/option_item.h"

class OptGroupNode;

// One entry: an option (or input) item, or the label row of an optgroup.
// `group` is the optgroup of a label row, or the one an option stands in.
struct OptionEntry {
  OptionItem* item = nullptr;
  OptGroupNode* group = nullptr;
  Node* node = nullptr;  // the option or optgroup node; null for inputs
};

// A number as the index lists write it: leading blanks and a sign allowed,
// saturating at the 32-bit range; -1 when anything follows the digits or it
// is negative; 0 for an empty text.
std::int32_t ParseDecimal(WideStringView text);

class OptionListNode : public FormControlNode {
 public:
  OptionListNode(Document* document, Element* element, SelectionMode* mode)
      : FormControlNode(document, element), m_mode(mode) {}

  // Chooses the initial selection from the variables and defaults, writes
  // the variables and saves the selection for a reset.
  void Refresh() override;
  // Writes the variables from the current selection.
  void Commit();
  // Restores the saved selection and commits it.
  void Reset() override;

  bool IsMultiple() const { return m_mode->IsMultiple(); }
  const std::vector<OptionEntry>& GetEntries() const { return m_entries; }
  // 1-based positions of the selected entries joined by ";" (a single
  // selection: the first only); "0" for none.
  WideString GetIndexList() const;
  // Values of the selected options joined by ";", empty ones left out (a
  // single selection: the first selected only); with `textFallback` an
  // option without a value gives its text.
  WideString GetValueList(bool textFallback) const;

  bool SelectByIndexList(WideStringView text);
  bool SelectByValueList(WideStringView text);
  void DeselectAll();

 protected:
  // Binds the variable before the initial selection.
  virtual void BindForRefresh() = 0;

  SelectionMode* m_mode;
  std::vector<OptionEntry> m_entries;
  WideString m_indexVariableName;
  WideString m_indexDefault;
  WideString m_valueDefault;

 private:
  // The value list of a control known by its field name, in its form's variable.
  void WriteFieldVariable();
};
