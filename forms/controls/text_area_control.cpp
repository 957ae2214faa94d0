#include "forms/controls/text_area_control.h"

#include "forms/controls/control_windows.h"
#include "forms/controls/input_control.h"
#include "forms/nodes/text_area_node.h"
#include "platform/ui/edit/edit.h"

namespace {

constexpr DWORD kTextAreaStyle = 0x44011144;
constexpr DWORD kClientEdge = 0x200;

}  // namespace

TextAreaControl::TextAreaControl(DocumentView& view, TextAreaNode& node)
    : NativeControlBase(view, node), m_textArea(node) {}

void TextAreaControl::CreateWindow() {
  auto window = std::make_unique<EditWindow>(*this, m_textArea);
  if (!window->Create(u"EDIT", u"", kTextAreaStyle | DisabledStyle(), kClientEdge, GetHostWindow())) return;
  HWND handle = window->Handle();
  m_window = std::move(window);
  SetWindowLongW(handle, GWL_STYLE, GetWindowLongW(handle, GWL_STYLE) | WS_BORDER);
  SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ApplyStyle();
  SendMessageW(handle, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  if (m_textArea.GetRows() != 0 || m_textArea.GetColumns() != 0) {
    const std::int32_t width = GetSystemMetrics(SM_CXVSCROLL) + Measure(u"M").cx * m_textArea.GetColumns() + 3;
    const std::int32_t height = Measure(u"(").cy * m_textArea.GetRows() + 6;
    SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  }
}

void TextAreaControl::LoadValue() {
  if (HWND window = GetWindowHandle()) ShowText(window, m_textArea.ShownText(m_textArea.GetText()));
}

ControlSize TextAreaControl::GetPreferredSize() {
  if (GetWindowHandle() == nullptr) return ControlSize{};
  return ControlSize{Measure(u"M").cx * (m_textArea.GetColumns() + 1) + GetSystemMetrics(SM_CXVSCROLL) + 3,
                     Measure(u"(").cy * (m_textArea.GetRows() + 1) + 6};
}
