// select with its option and optgroup children. The select keeps one entry
// per option and one per optgroup (its label row), in document order; the
// native list, the selection variables and the submission all read that one
// list, so a row always names the option it shows.
#pragma once

#include <vector>

#include "forms/nodes/option_list_node.h"

class OptionNode : public ElementNode, public OptionItem {
 public:
  using ElementNode::ElementNode;
  // Selected when "selected" is exactly "selected"; the value with WML
  // variables substituted; the onpick task address.
  void Load() override;
  // The texts of the option's text nodes joined in document order, as they
  // are shown at the time of asking.
  WideString GetText() const override;
  // An onpick address, or a wml:onevent of type onpick inside.
  bool HasOnpick() const;

 private:
  WideString m_onpick;
};

class OptGroupNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
  // "label"; a WML deck names its groups with "title" instead.
  void Load() override {
    m_label = ReadText(AttrLabel);
    if (m_label.empty()) m_label = ReadText(AttrTitle);
  }
  const WideString& GetLabel() const { return m_label; }

 private:
  WideString m_label;
};

class SelectNode : public OptionListNode, public SelectionMode {
 public:
  SelectNode(Document* document, Element* element) : OptionListNode(document, element, this) {}

  using OptionListNode::IsMultiple;

  // Variable and field names, the WML defaults, size, multiple, and the
  // entry list.
  void Load() override;
  // Restores and commits the saved selection and shows it.
  void Reset() override;

  // The single list's report of a chosen row: selects it (running its
  // onpick) and commits.
  void SelectIndex(std::size_t position, bool state);
  // The multiple list's report: the rows it shows selected. The first
  // changed option with an onpick runs it once all changes are made.
  void SetSelection(const std::vector<std::size_t>& positions);
  // Selects or deselects one entry (a single select first deselects all and
  // then runs the option's onpick).
  void SetOption(std::size_t position, bool state);
  void ActivateOption(std::size_t position);

  // "size": 0 by default; a multiple select without one has 4.
  std::int32_t GetSize() const { return m_size; }

 protected:
  void BindForRefresh() override { BindVariable(false); }

 private:
  // The options and optgroups below the select, depth first; an option is
  // not entered.
  void BuildOptionList();

  std::int32_t m_size = 0;
};
