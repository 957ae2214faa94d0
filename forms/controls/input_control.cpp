#include "forms/controls/input_control.h"

#include "forms/controls/control_windows.h"
#include "forms/nodes/form_node.h"
#include "forms/nodes/input_node.h"
#include "loading/settings/settings_store.h"
#include "platform/sys/files.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/edit/edit.h"

namespace {

constexpr DWORD kEditStyle = 0x46810180;
constexpr DWORD kPasswordStyle = 0x468101A0;
constexpr DWORD kCheckStyle = 0x4001000B;
constexpr DWORD kGroupStyle = 0x00020000;
constexpr DWORD kDisabled = 0x08000000;
constexpr std::int32_t kFileMaximumLength = MAX_PATH;
constexpr std::int32_t kCheckSize = 16;

}  // namespace

bool AreControlsDisabled() {
  constexpr std::int32_t kControlsDisabledBit = 2;
  return (SettingsStore::Instance().GetInt(kSettingInteractionLevel) & kControlsDisabledBit) != 0;
}

DWORD DisabledStyle() { return AreControlsDisabled() ? kDisabled : 0; }

WideString CapitaliseFirst(WideStringView text) {
  WideString label(text);
  if (!label.empty()) label[0] = platform::ToUpper16(label[0]);
  return label;
}

void ShowText(HWND window, const WideString& text) {
  // The edit itself finds that it shows the text already, without a copy
  // of a text that may run to millions of characters.
  SetWindowTextW(window, text.c_str());
}

InputControl::InputControl(DocumentView& view, InputNode& node) : NativeControlBase(view, node), m_input(node) {}

bool InputControl::IsTextControl() const {
  const InputTypeCode type = m_input.GetTypeCode();
  return type == kInputText || type == kInputPassword || type == kInputFile;
}

void InputControl::CreateWindow() {
  switch (m_input.GetTypeCode()) {
    case kInputText:
    case kInputFile: CreateEdit(kEditStyle); break;
    case kInputPassword: CreateEdit(kPasswordStyle); break;
    case kInputCheckbox:
    case kInputRadio: {
      const bool radio = m_input.GetTypeCode() == kInputRadio;
      auto window = std::make_unique<CheckWindow>(*this, m_input.GetItem(), radio);
      DWORD style = kCheckStyle | DisabledStyle();
      if (radio && m_input.GetItem().IsGroupLeader()) style |= kGroupStyle;
      if (!window->Create(u"BUTTON", u"", style, 0, GetHostWindow())) return;
      SetWindowPos(window->Handle(), nullptr, 0, 0, kCheckSize, kCheckSize, SWP_NOMOVE | SWP_NOZORDER);
      m_window = std::move(window);
      break;
    }
    case kInputImage:
    case kInputSubmit:
    case kInputButton:
    case kInputReset: CreatePushButton(Label()); break;
    case kInputHidden: break;
  }
}

WideString InputControl::Label() const {
  const WideString& value = m_input.GetResetValue();
  if (!value.empty()) return CapitaliseFirst(value);
  if (m_input.GetTypeCode() == kInputReset) return u"Reset";
  if (m_input.GetTypeCode() == kInputButton) return WideString();
  return u"Submit";
}

void InputControl::CreateEdit(DWORD style) {
  auto window = std::make_unique<EditWindow>(*this, m_input);
  // Made with its text, the edit has no change to tell when the value loads.
  if (!window->Create(u"EDIT", ShownValue().c_str(), style | DisabledStyle(), 0, GetHostWindow())) return;
  HWND handle = window->Handle();
  m_window = std::move(window);
  ApplyStyle();
  SendMessageW(handle, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  std::int32_t limit = m_input.GetMaximumLength();
  if (limit == InputNode::kNoMaximumLength && m_input.GetTypeCode() == kInputFile) limit = kFileMaximumLength;
  if (limit != InputNode::kNoMaximumLength) SendMessageW(handle, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  const ControlSize size = GetPreferredSize();
  SetWindowPos(handle, nullptr, 0, 0, size.width, size.height, SWP_NOZORDER);
}

void InputControl::CreatePushButton(const WideString& label) {
  std::function<void()> onPush;
  InputNode& input = m_input;
  if (input.GetTypeCode() == kInputReset) {
    onPush = [&input] {
      if (FormNode* form = input.GetForm()) form->ResetControls();
    };
  } else {
    // Image, submit and button inputs all send their form: a page has no
    // script that could give a button another task.
    onPush = [&input] { input.SubmitForm(); };
  }
  if (CreateButtonWindow(std::make_unique<PushButtonWindow>(*this, std::move(onPush)), label, DisabledStyle())) {
    SizeWindow(LabelSize(kPushButtonPadding));
  }
}

WideString InputControl::ShownValue() const { return m_input.ShownText(m_input.GetResetValue()); }

void InputControl::LoadValue() {
  if (!IsTextControl() || GetWindowHandle() == nullptr) return;
  ShowText(GetWindowHandle(), ShownValue());
}

ControlSize InputControl::GetPreferredSize() {
  switch (m_input.GetTypeCode()) {
    case kInputText:
    case kInputPassword:
    case kInputFile: {
      const std::int32_t size = m_input.GetSize() > 0 ? m_input.GetSize() : InputNode::kDefaultSize;
      return ControlSize{Measure(u"M").cx * size + 10, Measure(u"(").cy + 4};
    }
    case kInputImage: return ControlSize{GetWidth(), GetHeight()};
    case kInputCheckbox:
    case kInputRadio: return GetWindowHandle() != nullptr ? ControlSize{kCheckSize, kCheckSize} : ControlSize{};
    case kInputSubmit:
    case kInputButton:
    case kInputReset: return LabelSize(kPushButtonPadding);
    case kInputHidden: break;
  }
  return ControlSize{};
}
