// input, of every type; a type of exactly "file" makes a FileInputNode.
#pragma once

#include <cstdint>

#include "forms/nodes/form_control_node.h"
#include "forms/nodes/option_item.h"

class ChoiceGroup;
class InputNode;

// The "type" attribute, without regard to case; any other type is text.
enum InputTypeCode : std::int32_t {
  kInputText = 0,
  kInputImage = 1,
  kInputPassword = 2,
  kInputCheckbox = 3,
  kInputRadio = 4,
  kInputSubmit = 5,
  kInputButton = 6,
  kInputReset = 7,
  kInputHidden = 8,
  kInputFile = 9,
};

InputTypeCode InputTypeFromText(std::string_view type);

// The part of a radio button or check box that its choice group selects.
class CheckableItem : public OptionItem {
 public:
  explicit CheckableItem(InputNode& input) : m_input(input) {}
  // Also repaints the input's native control.
  void SetSelected(bool selected) override;

  ChoiceGroup* GetGroup() const { return m_group; }
  bool IsGroupLeader() const { return m_groupLeader; }
  InputNode& GetInput() const { return m_input; }

 private:
  friend class InputNode;
  friend class FormNode;
  ChoiceGroup* m_group = nullptr;
  bool m_groupLeader = false;
  InputNode& m_input;
};

class InputNode : public TextControlNode, public PolymorphicBase, public AccessKeyTarget, public CheckableItem {
 public:
  static constexpr std::int32_t kDefaultSize = 10;
  static constexpr std::int32_t kNoMaximumLength = -1;

  InputNode(Document* document, Element* element) : TextControlNode(document, element), CheckableItem(*this) {}

  void Load() override;
  void Refresh() override;
  void Reset() override;
  // Sets the focus state and brings the input into view; the focus order's
  // current item stays.
  bool Activate() override;

  InputTypeCode GetTypeCode() const { return m_type; }
  // The value a reset returns to; the label of a button input.
  const WideString& GetResetValue() const { return m_resetValue; }
  std::int32_t GetSize() const { return m_size; }
  std::int32_t GetMaximumLength() const { return m_maximumLength; }
  CheckableItem& GetItem() { return *this; }
  // Joins the group and makes the input its leader when it made it.
  void SetGroup(ChoiceGroup* group, bool leader);

 protected:
  bool TakesTypedText() const override { return m_type == kInputText || m_type == kInputPassword; }

  InputTypeCode m_type = kInputText;
  WideString m_resetValue;
  std::int32_t m_size = kDefaultSize;
  std::int32_t m_maximumLength = kNoMaximumLength;
};

// A file input. The path of the chosen file lives in the node and only the
// user sets it, by typing or through Browse: no variable, script, setvar or
// same-named field of the page can name a file to upload.
class FileInputNode : public InputNode {
 public:
  using InputNode::InputNode;

  void Load() override;
  // The input's focus key, then its Browse button's.
  void Register(Node& node, FocusManager& manager) override;
  FocusEntry& GetBrowseEntry() { return m_browseEntry; }

  WideString GetCurrentValue() const override { return m_path; }
  bool SetCurrentValue(WideStringView path) override;

 private:
  FocusEntry m_browseEntry;
  WideString m_path;
};
