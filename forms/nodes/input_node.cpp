#include "forms/nodes/input_node.h"

#include "base/text/ascii_no_case.h"
#include "base/text/text_conversion.h"
#include "forms/controls/native_control.h"
#include "forms/nodes/choice_group.h"
#include "markup/document/document.h"

namespace {

constexpr std::int32_t kLargestSize = 98;
constexpr std::int32_t kLargestMaximumLength = 998;

}  // namespace

InputTypeCode InputTypeFromText(std::string_view type) {
  static constexpr std::pair<const char*, InputTypeCode> kTypes[] = {
      {"image", kInputImage},   {"password", kInputPassword}, {"checkbox", kInputCheckbox},
      {"radio", kInputRadio},   {"submit", kInputSubmit},     {"button", kInputButton},
      {"reset", kInputReset},   {"hidden", kInputHidden},     {"file", kInputFile},
  };
  for (const auto& [name, code] : kTypes) {
    if (EqualsNoCaseAscii(type, name)) return code;
  }
  return kInputText;
}

void CheckableItem::SetSelected(bool selected) {
  OptionItem::SetSelected(selected);
  if (NativeControl* control = m_input.GetNativeControl()) control->Redraw();
}

void InputNode::Load() {
  m_type = InputTypeFromText(m_element->GetAttribute(AttrType, "text"));
  const char* fallback = m_type == kInputCheckbox ? "on" : m_type == kInputSubmit ? "submit" : "";
  m_resetValue = NarrowToWide(m_element->GetAttribute(AttrValue, fallback), m_document->GetEffectiveCodePage(), true);
  m_value = m_resetValue;
  m_registered = m_type != kInputHidden;
  FormControlNode::Load();
  LoadFormat();
  RegisterAccessKey(*this, *this, *this);
  m_selected = std::string_view(m_element->GetAttribute(AttrChecked, "")) == "checked";
  m_size = ReadInt(AttrSize, kDefaultSize);
  if (m_size < 1 || m_size > kLargestSize) m_size = kDefaultSize;
  m_maximumLength = ReadInt(AttrMaxlength, kNoMaximumLength);
  if (m_maximumLength < 1 || m_maximumLength > kLargestMaximumLength) m_maximumLength = kNoMaximumLength;
}

void InputNode::Refresh() {
  switch (m_type) {
    case kInputText:
    case kInputPassword:
      BindVariable(false);
      m_resetValue = ChooseRefreshedValue(m_resetValue);
      break;
    case kInputFile:
      BindVariable(false);
      break;
    case kInputCheckbox:
    case kInputRadio:
      // The group empties the shared variable and writes its selection into
      // it; a later member emptying it again would leave it disagreeing
      // with the buttons.
      BindVariable(false);
      if (m_groupLeader && m_group) m_group->Refresh();
      break;
    case kInputSubmit:
      BindVariable(true);
      break;
    case kInputHidden: {
      BindVariable(false);
      WideString current = GetCurrentValue();
      if (!current.empty()) m_resetValue = std::move(current);
      break;
    }
    default:
      break;
  }
}

void InputNode::Reset() {
  switch (m_type) {
    case kInputCheckbox:
    case kInputRadio:
      if (m_groupLeader && m_group) m_group->Reset();
      break;
    case kInputButton:
    case kInputReset:
      break;
    case kInputText:
    case kInputPassword:
    case kInputFile:
      ResetText(m_resetValue);
      break;
    default:
      SetCurrentValue(m_resetValue);
      break;
  }
  LoadControlValue();
}

bool InputNode::Activate() {
  SetFocused(true);
  m_document->GetViewLink()->ScrollIntoView(this);
  return true;
}

void InputNode::SetGroup(ChoiceGroup* group, bool leader) {
  m_group = group;
  if (leader) m_groupLeader = true;
}

void FileInputNode::Load() {
  InputNode::Load();
  // The page cannot name the file: its value is never taken.
  m_resetValue.clear();
  m_value.clear();
}

void FileInputNode::Register(Node& node, FocusManager& manager) {
  InputNode::Register(node, manager);
  m_browseEntry.Register(node, manager);
}

bool FileInputNode::SetCurrentValue(WideStringView path) {
  m_path.assign(path);
  return true;
}
