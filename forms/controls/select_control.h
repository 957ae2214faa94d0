// The control of a select: a one-row list box of its options with a
// horizontal spinner at the list's right edge. The rows come from the
// select node's one entry list, so a row index is always the index of the
// node's entry: an option row, or the label row of an optgroup whose
// options follow indented by three blanks.
#pragma once

#include "forms/controls/native_control_base.h"
#include "platform/sys/wide_string.h"

class OptGroupNode;
class SelectListWindow;
class SelectNode;

// Where the rows of a select's list go, in the order of the node's entries.
class OptionList {
 public:
  virtual ~OptionList() = default;
  // A row for an option, behind the present prefix.
  virtual void AddOption(WideStringView text) = 0;
  // The group's label row; the options that follow are indented.
  virtual void AddGroup(const OptGroupNode& group) = 0;
  // Ends the indentation of the group's options.
  virtual void EndGroup(const OptGroupNode& group) = 0;
  // The current row of a single list, the caret row of a multiple one.
  virtual int GetSelectedRow() = 0;
  // Selects or deselects a row of a multiple list; makes it the current
  // row of a single list.
  virtual void SelectRow(int row, bool state) = 0;
};

class SelectControl : public NativeControlBase, public OptionList {
 public:
  SelectControl(DocumentView& view, SelectNode& node);

  // The list box and its spinner, both children of the host window.
  void CreateWindow() override;
  // Shows the node's selection. A one-row single list always shows an
  // option: when the node has none selected, the first option becomes
  // selected and is committed to the variables.
  void LoadValue() override;
  // Fills the rows again and shows the selection: the list box's size, and
  // room for the spinner at its right.
  ControlSize GetPreferredSize() override;
  // The list takes the width less the spinner's.
  void Resize(std::int32_t width, std::int32_t height) override;
  // The node's font and colours; the one row fills the list's height, so no
  // sliver of the next row shows below it.
  void ApplyStyle() override;

  // OptionList.
  void AddOption(WideStringView text) override;
  void AddGroup(const OptGroupNode& group) override;
  void EndGroup(const OptGroupNode& group) override;
  int GetSelectedRow() override;
  void SelectRow(int row, bool state) override;

  // The spinner window; null when it could not be made.
  HWND GetSpinner() const;

 private:
  // Adds a row with the prefix and its item data (1 for a group label) and
  // widens the list to the widest row.
  void AddRow(WideStringView text, LPARAM data);
  std::int32_t SpinnerWidth() const;

  SelectNode& m_select;
  SelectListWindow* m_list = nullptr;
  WideString m_prefix;
  std::int32_t m_rowHeight = 0;
  std::int32_t m_rowWidth = 0;
};
