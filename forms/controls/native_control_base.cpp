#include "forms/controls/native_control_base.h"

#include "forms/nodes/form_control_node.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/edit/edit.h"
#include "render/document_view.h"
#include "render/paint/text_painter.h"
#include "render/replaced_box.h"
#include "render/show_rect_message.h"

bool NativeControlBase::Execute(int command) {
  HWND window = GetWindowHandle();
  if (window == nullptr || !IsTextControl()) return false;
  switch (command) {
    case FocusCommand::kCut: SendMessageW(window, WM_CUT, 0, 0); return true;
    case FocusCommand::kCopy: SendMessageW(window, WM_COPY, 0, 0); return true;
    case FocusCommand::kPaste: SendMessageW(window, WM_PASTE, 0, 0); return true;
    case FocusCommand::kUndo: SendMessageW(window, EM_UNDO, 0, 0); return true;
    case FocusCommand::kSelectAll: SendMessageW(window, EM_SETSEL, 0, -1); return true;
    default: return false;
  }
}

bool NativeControlBase::IsCommandDisabled(int command) {
  HWND window = GetWindowHandle();
  if (window == nullptr || !IsTextControl()) return true;
  switch (command) {
    case FocusCommand::kCut:
    case FocusCommand::kCopy: {
      DWORD start = 0, end = 0;
      SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      return start == end;
    }
    case FocusCommand::kPaste: {
      if (!OpenClipboard(window)) return true;
      const bool text = IsClipboardFormatAvailable(CF_UNICODETEXT);
      CloseClipboard();
      return !text;
    }
    case FocusCommand::kUndo: return SendMessageW(window, EM_CANUNDO, 0, 0) == 0;
    case FocusCommand::kSelectAll: return false;
    default: return true;
  }
}

HWND NativeControlBase::GetHostWindow() const { return m_view.GetHostWindow(); }

FocusEntry* NativeControlBase::GetFocusKey() const { return &m_node; }

FocusRect NativeControlBase::GetRect() {
  auto* box = dynamic_cast<ReplacedBox*>(m_node.GetBox());
  if (box == nullptr || GetWindowHandle() == nullptr) return FocusRect{};
  const RECT placed = box->GetPlacedRect();
  const std::int32_t left = placed.left + OffsetInBox();
  return FocusRect{left, placed.top, left + GetWidth(), placed.top + GetHeight()};
}

void NativeControlBase::Focus() {
  m_node.SetFocused(true);
  if (HWND window = GetWindowHandle()) {
    const FocusRect rect = GetRect();
    if (HWND host = GetHostWindow()) {
      // A window that took the keyboard focus itself asks for nothing: two
      // requests still queued would otherwise hand the focus back and forth
      // between their windows for ever.
      if (GetFocus() != window) PostMessageW(host, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window), 1);
      PostShowRect(host, RECT{rect.left, rect.top, rect.right, rect.bottom});
    }
  }
  m_view.InvalidateAll();
}

void NativeControlBase::Blur(bool repaint) {
  m_node.SetFocused(false);
  HWND window = GetWindowHandle();
  if (window != nullptr && IsTextControl()) {
    SendMessageW(window, EM_SETSEL, 0, 0);
    SendMessageW(window, EM_SCROLLCARET, 0, 0);
  }
  if (repaint) m_view.InvalidateAll();
}

void NativeControlBase::ShowFocus() {
  HWND window = GetWindowHandle();
  if (window != nullptr && GetFocus() != window) {
    if (HWND host = GetHostWindow()) PostMessageW(host, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window), 1);
  }
}

bool NativeControlBase::IsFocusable() {
  if (GetWindowHandle() == nullptr) return false;
  return m_view.IsVisible(GetRect());
}

void NativeControlBase::Resize(std::int32_t width, std::int32_t height) {
  if (HWND window = GetWindowHandle()) SetWindowPos(window, nullptr, m_x, m_y, width, height, SWP_NOMOVE);
}

void NativeControlBase::Move(std::int32_t x, std::int32_t y) {
  HWND window = GetWindowHandle();
  if (window == nullptr) return;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  m_x = x;
  m_y = y;
}

void NativeControlBase::Hide() {
  if (HWND window = GetWindowHandle()) ShowWindow(window, SW_HIDE);
}

std::int32_t NativeControlBase::GetWidth() {
  RECT rect{};
  HWND window = GetWindowHandle();
  if (window == nullptr || !GetWindowRect(window, &rect)) return 0;
  return rect.right - rect.left;
}

std::int32_t NativeControlBase::GetHeight() {
  RECT rect{};
  HWND window = GetWindowHandle();
  if (window == nullptr || !GetWindowRect(window, &rect)) return 0;
  return rect.bottom - rect.top;
}

void NativeControlBase::Redraw() {
  if (HWND window = GetWindowHandle()) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void NativeControlBase::ApplyStyle() {
  const ComputedStyle* style = Style();
  if (m_window != nullptr && style != nullptr) m_window->Apply(m_window->Handle(), *style);
}

void NativeControlBase::TakeFocus() { m_view.SetFocusItem(GetFocusKey()); }

const ComputedStyle* NativeControlBase::Style() const { return m_node.GetComputedStyle(); }

SIZE NativeControlBase::Measure(WideStringView text) const {
  const ComputedStyle* style = Style();
  if (style == nullptr) return SIZE{0, 0};
  return MeasureText(m_view, text, *style);
}

WideString NativeControlBase::WindowText() const {
  HWND window = GetWindowHandle();
  return window != nullptr ? ReadWindowText(window) : WideString();
}

bool NativeControlBase::CreateButtonWindow(std::unique_ptr<ControlWindow> window, const WideString& label,
                                           DWORD extraStyle) {
  if (!window->Create(u"BUTTON", label.c_str(), kPushButtonStyle | extraStyle, 0, GetHostWindow())) return false;
  m_window = std::move(window);
  ApplyStyle();
  return true;
}

ControlSize NativeControlBase::LabelSize(ControlSize padding) const {
  if (GetWindowHandle() == nullptr) return ControlSize{};
  const SIZE text = Measure(WindowText());
  return ControlSize{text.cx + padding.width, text.cy + padding.height};
}

void NativeControlBase::SizeWindow(ControlSize size) {
  HWND window = GetWindowHandle();
  if (window != nullptr) SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
}
